#include "base/text.h"

namespace vantrelo::base {

Text::Text(TextView text) { append(text); }

Text& Text::operator+=(TextView text) {
  chars_.append(text.data(), text.size());
  return *this;
}

Text& Text::append_number(std::uint64_t value) {
  // The largest 64-bit value has 20 digits. They come out lowest first, 120 as 0, 2, 1, so they
  // are appended backwards; zero still yields one digit.
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  reserve_more(count);
  while (count != 0) {
    *this += digits[--count];
  }
  return *this;
}

Text decimal(std::uint64_t value) {
  Text text;
  text.append_number(value);
  return text;
}

Text operator+(Text left, TextView right) {
  left += right;
  return left;
}

Text operator+(Text left, const Text& right) {
  left += right;
  return left;
}

Text operator+(Text left, char right) {
  left += right;
  return left;
}

Text operator+(TextView left, const Text& right) {
  Text text(left);
  text += right;
  return text;
}

}  // namespace vantrelo::base
