#include "base/text.h"

namespace vantrelo::tokens {

Text& Text::append_number(std::uint64_t value) {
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

}  // namespace vantrelo::tokens
