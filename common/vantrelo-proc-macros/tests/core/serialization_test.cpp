#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generators/generators.h"
#include "support.h"
#include "tokens/errors.h"

namespace vantrelo {
namespace {

using testing::describe_template;
using testing::expand;
using tokens::TokenBuffer;
using tokens::TokenIndex;
using tokens::TokenKind;

// One fallback function in the template notation. `cfg` holds the field's
// cfg attributes, marked as copied; `type` is the field's type, unmarked.
std::string fallback(std::string_view cfg, std::string_view name,
                     std::string_view field, std::string_view type) {
  std::string function = "__deserialize_";
  function += name.starts_with("r#") ? name.substr(2) : name;
  function += '_';
  function += field.starts_with("r#") ? field.substr(2) : field;
  function += "_default_on_error";
  const auto copy = [](std::string_view text) {
    return "«" + std::string(text) + "»";
  };
  std::string text(cfg);
  text += " #[allow(deprecated)] fn " + function +
          "<'__de, __D>(deserializer: __D) -> ::std::result::Result<" +
          copy(type) +
          ", __D::Error> where __D: ::serde::Deserializer<'__de>, { let value "
          "= <" +
          copy(type) +
          " as ::serde::Deserialize<'__de>>::deserialize(deserializer)"
          ".unwrap_or_else(|err| { ::log::error!(\"error deserializing field "
          "'{}': {err}\", ::std::stringify!(" +
          copy(field) + ")); <" + copy(name) +
          " as ::std::default::Default>::default()." + copy(field) +
          " }); ::std::result::Result::Ok(value) }";
  return text;
}

TEST(DeserializeDefaultOnError, RewritesTheStructAfterOneFunctionPerField) {
  // Written out whole once, so that the helper above is checked too.
  EXPECT_EQ(expand(&serialization::deserialize_default_on_error,
                   "#[derive(Debug, PartialEq, Eq, serde::Deserialize)]\n"
                   "#[serde(default)]\n"
                   "struct Foo { a: u32, b: String }"),
            describe_template(R"(
        #[allow(deprecated)]
        fn __deserialize_Foo_a_default_on_error<'__de, __D>(deserializer: __D)
            -> ::std::result::Result<«u32», __D::Error>
        where __D: ::serde::Deserializer<'__de>,
        {
            let value = <«u32» as ::serde::Deserialize<'__de>>::deserialize(deserializer)
                .unwrap_or_else(|err| {
                    ::log::error!("error deserializing field '{}': {err}", ::std::stringify!(«a»));
                    <«Foo» as ::std::default::Default>::default().«a»
                });
            ::std::result::Result::Ok(value)
        }
        #[allow(deprecated)]
        fn __deserialize_Foo_b_default_on_error<'__de, __D>(deserializer: __D)
            -> ::std::result::Result<«String», __D::Error>
        where __D: ::serde::Deserializer<'__de>,
        {
            let value = <«String» as ::serde::Deserialize<'__de>>::deserialize(deserializer)
                .unwrap_or_else(|err| {
                    ::log::error!("error deserializing field '{}': {err}", ::std::stringify!(«b»));
                    <«Foo» as ::std::default::Default>::default().«b»
                });
            ::std::result::Result::Ok(value)
        }
        «#[derive(Debug, PartialEq, Eq, serde::Deserialize)]»
        «#[serde(default)]»
        struct «Foo» {
            #[serde(deserialize_with = "__deserialize_Foo_a_default_on_error")] «a»: «u32»,
            #[serde(deserialize_with = "__deserialize_Foo_b_default_on_error")] «b»: «String»,
        })"));
}

TEST(DeserializeDefaultOnError, KeepsFieldAttributesVisibilitiesAndShapes) {
  struct Case {
    const char* source;
    std::string expected;
  };
  const Case cases[] = {
      // Only `cfg` itself goes onto the function, every attribute stays on
      // the field, the new one last.
      {"#[derive(D)] struct Foo { #[cfg(feature = \"x\")] #[cfg_attr(test, "
       "serde(skip))] #[::cfg(y)] #[cfg(unix)] a: u8 }",
       fallback("«#[cfg(feature = \"x\")]» «#[cfg(unix)]»", "Foo", "a", "u8") +
           " «#[derive(D)]» struct «Foo» { «#[cfg(feature = \"x\")]» "
           "«#[cfg_attr(test, serde(skip))]» «#[::cfg(y)]» «#[cfg(unix)]» "
           "#[serde(deserialize_with "
           "= \"__deserialize_Foo_a_default_on_error\")] «a»: «u8», }"},
      // A cfg_attr gives the function its `cfg`s alone, nested cfg_attrs
      // kept around the ones they hold; one that holds none gives nothing.
      {"#[derive(D)] struct Foo { #[cfg_attr(all(), doc = \"d\", cfg(a), "
       "serde(skip), cfg(b),)] #[cfg_attr(x, cfg_attr(y, serde(skip)), "
       "cfg_attr(z, doc = \"d\", cfg(c)))] #[cfg_attr(x, serde(skip))] "
       "#[cfg_attr(nothing)] #[cfg_attr] a: u8 }",
       fallback("#[«cfg_attr»(«all()», «cfg(a)», «cfg(b)»,)] #[«cfg_attr»(«x», "
                "«cfg_attr»(«z», «cfg(c)»,),)]",
                "Foo", "a", "u8") +
           " «#[derive(D)]» struct «Foo» { «#[cfg_attr(all(), doc = \"d\", "
           "cfg(a), serde(skip), cfg(b),)]» «#[cfg_attr(x, cfg_attr(y, "
           "serde(skip)), cfg_attr(z, doc = \"d\", cfg(c)))]» «#[cfg_attr(x, "
           "serde(skip))]» «#[cfg_attr(nothing)]» «#[cfg_attr]» "
           "#[serde(deserialize_with "
           "= \"__deserialize_Foo_a_default_on_error\")] «a»: «u8», }"},
      {"/// The config.\n#[derive(D)] pub struct Foo {\n  /// Doc one.\n  /// "
       "Doc two.\n"
       "  #[serde(rename = \"X\")]\n  pub(crate) x: Option<Vec<u8>>,\n}",
       fallback("", "Foo", "x", "Option<Vec<u8>>") +
           " «#[doc = \" The config.\"]» «#[derive(D)]» «pub» struct «Foo» { "
           "«#[doc = \" Doc "
           "one.\"]» «#[doc = \" Doc two.\"]» «#[serde(rename = \"X\")]» "
           "#[serde(deserialize_with = "
           "\"__deserialize_Foo_x_default_on_error\")] «pub(crate)» «x»: "
           "«Option<Vec<u8>>», }"},
      // A raw name gives the function its bare word, in the identifier and
      // in the literal alike; the field itself stays raw.
      {"#[derive(D)] struct Foo { r#type: String }",
       fallback("", "Foo", "r#type", "String") +
           " «#[derive(D)]» struct «Foo» { #[serde(deserialize_with = "
           "\"__deserialize_Foo_type_default_on_error\")] «r#type»: «String», "
           "}"},
      {"#[derive(D)] struct r#Foo { r#fn: u8 }",
       fallback("", "r#Foo", "r#fn", "u8") +
           " «#[derive(D)]» struct «r#Foo» { #[serde(deserialize_with = "
           "\"__deserialize_Foo_fn_default_on_error\")] «r#fn»: «u8», }"},
      // A field's default value stays on the field; the functions have only
      // its type.
      {"#[derive(D)] struct Foo { a: Option<u32> = Some(1), b: u8 }",
       fallback("", "Foo", "a", "Option<u32>") + " " +
           fallback("", "Foo", "b", "u8") +
           " «#[derive(D)]» struct «Foo» { #[serde(deserialize_with = "
           "\"__deserialize_Foo_a_default_on_error\")] «a»: «Option<u32>» = "
           "«Some(1)», #[serde(deserialize_with = "
           "\"__deserialize_Foo_b_default_on_error\")] «b»: «u8», }"},
      // The where clause and the form of the body are not kept.
      {"#[derive(D)] struct Foo where u8: Copy { a: u8 }",
       fallback("", "Foo", "a", "u8") +
           " «#[derive(D)]» struct «Foo» { #[serde(deserialize_with = "
           "\"__deserialize_Foo_a_default_on_error\")] «a»: «u8», }"},
      {"#[derive(D)] struct Foo<> { a: u8 }",
       fallback("", "Foo", "a", "u8") +
           " «#[derive(D)]» struct «Foo» { #[serde(deserialize_with = "
           "\"__deserialize_Foo_a_default_on_error\")] «a»: «u8», }"},
      {"#[derive(Default)] pub(crate) struct Foo;",
       "«#[derive(Default)]» «pub(crate)» struct «Foo» {}"},
      {"#[derive(D)] struct Foo();", "«#[derive(D)]» struct «Foo» {}"},
      {"#[derive(D)] struct Foo where u8: Copy;",
       "«#[derive(D)]» struct «Foo» {}"},
      // A cfg_attr may hold the derive.
      {"#[cfg_attr(all(), derive(D))] struct Foo {}",
       "«#[cfg_attr(all(), derive(D))]» struct «Foo» {}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&serialization::deserialize_default_on_error, c.source),
              describe_template(c.expected))
        << c.source;
  }
}

TEST(DeserializeDefaultOnError, FailsWithTheFirstProblemFound) {
  struct Case {
    const char* source;
    const char* message;
  };
  constexpr const char* kNotStruct =
      "macro can only be applied to struct definitions";
  constexpr const char* kGenerics =
      "macro does not support structs with generic parameters";
  constexpr const char* kUnnamed =
      "macro does not support structs with unnamed fields";
  constexpr const char* kBelowDerive =
      "#[deserialize_default_on_error] must be written above "
      "#[derive(serde::Deserialize)]: no derive follows it, so serde's derive "
      "never sees the rewritten fields";
  const Case cases[] = {
      {"enum E { A }", kNotStruct},
      {"union U { a: u8 }", kNotStruct},
      {"fn f() {}", kNotStruct},
      {"", kNotStruct},
      {"struct S { a u8 }", kNotStruct},
      {"struct S { a: u8 } struct T {}", kNotStruct},
      {"struct S(u8)", kNotStruct},
      {"enum E<T> { A(T) }", kNotStruct},
      {"struct S<T> { x: T }", kGenerics},
      {"struct S<'a> { x: &'a str }", kGenerics},
      {"struct S<const N: usize> { x: [u8; N] }", kGenerics},
      {"struct S<T>(T);", kGenerics},
      {"struct S<'a>(u8, &'a u8);", kGenerics},
      {"struct S(u8, u16);", kUnnamed},
      {"struct S(pub u8) where u8: Copy;", kUnnamed},
      // Written below serde's derive, the attribute gets the struct without
      // the derive attribute: with none left after it, it fails.
      {"struct S { a: u8 }", kBelowDerive},
      {"#[serde(default)] #[::derive(D)] #[x::derive(D)] struct S;",
       kBelowDerive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(&serialization::deserialize_default_on_error, c.source),
              std::string("failure: ") + c.message)
        << c.source;
  }
}

// One output or input token: its text, and the input record it was copied
// from (none for a made token).
struct FlatToken {
  std::string text;
  std::optional<TokenIndex> source;
};

std::string input_token_text(const TokenBuffer& input, TokenIndex i) {
  switch (input.kind(i)) {
    case TokenKind::Punct:
      return std::string(1, input.punct(i));
    case TokenKind::GroupOpen:
      return std::string(1, "({[ "[static_cast<int>(input.delimiter(i))]);
    case TokenKind::GroupClose:
      return std::string(1, ")}] "[static_cast<int>(input.delimiter(i))]);
    default:
      return std::string(input.text(i));
  }
}

std::vector<FlatToken> flatten_input(const TokenBuffer& input) {
  std::vector<FlatToken> out;
  for (TokenIndex i = 0; i < input.size(); ++i) {
    out.push_back({input_token_text(input, i), i});
  }
  return out;
}

// The rewritten struct of an output: the records after the last function,
// with copies and source records unfolded and the added
// `#[serde(deserialize_with = ...)]` attributes (the only made `#` in it) left
// out and counted in `added`.
std::vector<FlatToken> rewritten_struct(const tokens::TokenStream& output,
                                        const TokenBuffer& input,
                                        std::size_t& added) {
  std::vector<FlatToken> all;
  for (const vt_record& r : output.records()) {
    const std::string text(output.text().substr(r.text_start, r.text_len));
    switch (r.kind) {
      case VT_OUT_COPY:
        for (TokenIndex i = r.value; i < input.next_tree(r.value); ++i) {
          all.push_back({input_token_text(input, i), i});
        }
        break;
      case VT_OUT_PUNCT:
        all.push_back({std::string(1, static_cast<char>(r.value)), {}});
        break;
      case VT_OUT_GROUP_OPEN:
        all.push_back({std::string(1, "({[ "[r.flag]), {}});
        break;
      case VT_OUT_GROUP_CLOSE:
        all.push_back({std::string(1, ")}] "[r.flag]), {}});
        break;
      case VT_OUT_SOURCE: {
        // Made tokens given as source: each as the compiler lexes it.
        const support::LexedSource lexed = testing::lex_item(text);
        for (const FlatToken& token : flatten_input(lexed.buffer())) {
          all.push_back({token.text, {}});
        }
        break;
      }
      default:
        all.push_back({text, {}});
    }
  }
  // Made groups nest; the `struct` keyword is the first made one at depth 0,
  // and the last function ends with the made `}` before it.
  std::size_t keyword = all.size();
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i < all.size() && keyword == all.size(); ++i) {
    if (all[i].source) {
      continue;
    }
    const std::string& t = all[i].text;
    if (t == "(" || t == "[" || t == "{") {
      ++depth;
    } else if (t == ")" || t == "]" || t == "}") {
      if (--depth == 0 && t == "}") {
        start = i + 1;
      }
    } else if (depth == 0 && t == "struct") {
      keyword = i;
    }
  }
  std::vector<FlatToken> out;
  for (std::size_t i = start; i < all.size(); ++i) {
    if (!all[i].source && all[i].text == "#") {
      ++added;
      // Skip the made bracket group after it.
      int nested = 0;
      do {
        ++i;
        if (all[i].text == "[") {
          ++nested;
        } else if (all[i].text == "]") {
          --nested;
        }
      } while (nested > 0);
      continue;
    }
    out.push_back(all[i]);
  }
  return out;
}

TEST(DeserializeDefaultOnError, CopiesEveryTokenOfTheStructOnceWithItsSpan) {
  // Brace bodies, a comma after every field and no where clause, so that the
  // rewritten struct is the input again, token for token.
  const char* const sources[] = {
      "#[derive(D)] struct A { a: u8, }",
      "/// Doc with \"quotes\".\n/** Block doc. */\n#[derive(Debug, "
      "Default, ::serde::Deserialize)]\n#[serde(rename_all = \"kebab-case\", "
      "default)]\n#[non_exhaustive]\n#[doc = \"x\"]\n#[x[a, b]]\n#[y{c}]\n"
      "#[::z::w(1 + 2)]\n#[cfg_attr(test, derive(Clone))]\n"
      "pub struct Config {\n"
      "  /// Port.\n  #[serde(alias = \"p\")]\n  pub port: u16,\n"
      "  #[cfg(feature = \"tls\")]\n  #[cfg(any(unix, windows))]\n"
      "  pub(crate) certs: Vec<Vec<u8>>,\n"
      "  pub(in crate::a) map: ::std::collections::HashMap<String, "
      "Vec<(u8, Option<Box<[u16; 4]>>)>>,\n"
      "  pub(super) f: fn(u8) -> Option<u8>,\n"
      "  r#type: &'static str,\n"
      "  g: Box<dyn Fn(Vec<u8>) -> Result<(), String> + Send>,\n"
      "  h: <Vec<u8> as IntoIterator>::Item,\n"
      "  i: (u8,),\n"
      "  größe: [Option<u8>; 2],\n"
      "  #[serde(default = \"x::y\")] #[allow(dead_code)] j: "
      "std::option::Option<std::string::String>,\n"
      "}",
      // One source over two lines, joined on purpose: the parentheses say so
      // to clang's -Wstring-concatenation.
      ("#[derive(D)] pub(crate) struct r#Raw { pub r#match: Result<Vec<u8>, "
       "()>, }"),
  };
  for (const char* source : sources) {
    const support::LexedSource lexed = testing::lex_item(source);
    const TokenBuffer input = lexed.buffer();
    std::vector<FlatToken> output;
    std::size_t fields = 0;
    try {
      output = rewritten_struct(
          serialization::deserialize_default_on_error(input), input, fields);
    } catch (const tokens::ExpansionFailure& failure) {
      // As a std::string: clang finds gtest's Message::operator<< and Text's
      // equally good for a Text.
      ADD_FAILURE() << source << "\n" << std::string(failure.message);
      continue;
    }
    const std::vector<FlatToken> expected = flatten_input(input);
    ASSERT_EQ(output.size(), expected.size()) << source;
    std::size_t made = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
      const FlatToken& got = output[i];
      const FlatToken& want = expected[i];
      EXPECT_EQ(got.text, want.text) << source << "\nat token " << i;
      // Only the template's own tokens are made: `struct`, the braces, and
      // the `:` and `,` of each field. Everything else is the input's record.
      if (got.source) {
        EXPECT_EQ(*got.source, *want.source) << source << "\nat token " << i;
      } else {
        ++made;
        EXPECT_TRUE(got.text == "struct" || got.text == "{" ||
                    got.text == "}" || got.text == ":" || got.text == ",")
            << source << "\nmade token " << got.text << " at " << i;
      }
    }
    EXPECT_EQ(made, 3 + 2 * fields) << source;
  }
}

}  // namespace
}  // namespace vantrelo
