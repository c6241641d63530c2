// The building operations, templates and message forms every generator
// shares.
#include "tokens/token_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "support.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo {
namespace {

using testing::describe;
using tokens::ExpansionFailure;
using tokens::TokenBuffer;
using tokens::TokenStream;

// For streams without copied tokens: the empty buffer has no record that one could refer to.
std::string print(const TokenStream& stream) {
  return describe(stream, TokenBuffer());
}

TEST(TokenStream, MakesIdentifiersFromText) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"r#type", "r#type"}, {"Self", "Self"}, {"self", "self"},
      {"_", "_"},           {"t0", "t0"},     {"größe", "größe"},
  };
  for (const Case& c : cases) {
    TokenStream out;
    out.ident(c.text);
    EXPECT_EQ(print(out), c.printed) << c.text;
    // The flag must be set for `r#type` and clear for the other five, while the printed text keeps
    // its `r#`.
    EXPECT_EQ(out.records()[0].flag, std::string_view(c.text).starts_with("r#"))
        << c.text;
  }
}

TEST(TokenStream, RejectsTextsThatAreNoIdentifier) {
  // `self` and `_` pass as plain identifiers in the test above but not behind `r#`. The prefix
  // also needs a name after it and may stand only at the start, so `r#`, `r#r#a` and
  // `__deserialize_r#type_x` fail.
  for (const char* text : {"", "a#b", "__deserialize_r#type_x", "r#", "r#self",
                           "r#_", "1a", "a-b", "r#r#a", "a b"}) {
    TokenStream out;
    try {
      out.ident(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const ExpansionFailure& failure) {
      EXPECT_EQ(failure.message,
                std::string("`") + text + "` is not a valid identifier");
    }
  }
}

TEST(TokenStream, JoinsOperatorsAndLifetimesAsTheCompilerExpects) {
  TokenStream out;
  out.op("::");
  out.op("->");
  out.op(",");
  out.lifetime("'static");
  out.lifetime("'_");
  out.integer_literal(3, tokens::IntegerSuffix::Usize);
  out.integer_literal(0, tokens::IntegerSuffix::None);
  out.string_literal("a \"quoted\"\n");
  EXPECT_EQ(print(out), R"(:: -> , 'static '_ 3usize 0 "a \"quoted\"\n")");
}

TEST(Template, FillsBindingsAndKeepsTheTemplateSpacing) {
  TokenStream arms;
  arms.ident("x");
  const TokenStream out = testing::quote(
      R"(#[doc = "d"] impl #T { fn f() -> u8 { match a { #arms } } }
         a => b; c || d; e >> f; $x:tt '_ 'a "{}" 7 1.5)",
      {{"T", tokens::copied(0)}, {"arms", arms}});
  const support::LexedSource item = testing::lex_item("Name");
  EXPECT_EQ(describe(out, item.buffer()),
            testing::describe_template(
                R"(#[doc = "d"] impl «Name» { fn f() -> u8 { match a { x } } }
                   a => b; c || d; e >> f; $x:tt '_ 'a "{}" 7 1.5)"));
  // Puncts other than the five operators are alone: `=>` is joint-then-alone,
  // `:` after `$x` is alone.
  EXPECT_EQ(print(testing::quote("a => b: c")), "a => b : c");
}

// A stream with each source record shown as ⟨its text⟩ between the other
// records as they print.
std::string layout(const TokenStream& stream, const TokenBuffer& input) {
  std::string out;
  const auto records = static_cast<std::uint32_t>(stream.records().size());
  // First record not printed yet: a source record prints what lies before it, then moves run past
  // itself.
  std::uint32_t run = 0;
  const auto print_run = [&](std::uint32_t end) {
    TokenStream made;
    // A piece may hold unbalanced groups: in `{ ⟨...⟩ { x } }` the `{` before the source record
    // and its `}` after it land in different pieces.
    made.append(stream, run, end);
    if (!made.empty()) {
      out += (out.empty() ? "" : " ") + describe(made, input);
    }
  };
  for (std::uint32_t i = 0; i < records; ++i) {
    const vt_record& r = stream.records()[i];
    if (r.kind == VT_OUT_SOURCE) {
      print_run(i);
      run = i + 1;
      out += (out.empty() ? "⟨" : " ⟨") +
             std::string(stream.text().substr(r.text_start, r.text_len)) + "⟩";
    }
  }
  print_run(records);
  return out;
}

TEST(Template, HandsLongFixedRunsOverAsSource) {
  // Runs of whole trees between insertions, cut by the groups that hold one;
  // short runs stay made tokens.
  struct Case {
    const char* text;
    const char* layout;
  };
  const Case cases[] = {
      {"impl #T { fn f(&self) -> &'static str { \"x\" } }",
       "impl «Name» ⟨{ fn f ( & self ) -> & 'static str { \"x\" } }⟩"},
      {"impl #T { fn f(&self) -> &'static str { #x } }",
       "impl «Name» { ⟨fn f ( & self ) -> & 'static str⟩ { x } }"},
      {"Self::#T => #x,", "Self :: «Name» => x ,"},
      {"match self { #x } ::std::fmt::Display for #T",
       "match self { x } ⟨:: std :: fmt :: Display for⟩ «Name»"},
      {"(a, b, c, d, e) [#x] #T #x", "⟨( a , b , c , d , e )⟩ [ x ] «Name» x"},
      // A run that opens a group is the stream the rest of the group
      // extends: source from fewer trees than one in its middle.
      {"f(a, b, c #x)", "f ( ⟨a , b , c⟩ x )"},
      {"f(a, b #x)", "f ( a , b x )"},
      {"f(#x a, b, c)", "f ( x a , b , c )"},
  };
  const support::LexedSource item = testing::lex_item("Name");
  const TokenStream x = tokens::made_ident("x");
  for (const Case& c : cases) {
    EXPECT_EQ(
        layout(testing::quote(c.text, {{"T", tokens::copied(0)}, {"x", x}}),
               item.buffer()),
        c.layout)
        << c.text;
  }
}

TEST(Template, JoinsTheSourceOnBothSidesOfAnInsertionOfNothing) {
  // An implementation header's generics on an item without any: the fixed
  // runs around them are handed over as one text.
  const support::LexedSource item = testing::lex_item("Name");
  const TokenStream nothing;
  const TokenStream x = tokens::made_ident("x");
  const tokens::LexedTemplate text(
      "#[automatically_derived] #[allow(deprecated)] impl #g "
      "::std::fmt::Display for #T {}");
  EXPECT_EQ(layout(text.as_template().expand(
                       {{"g", nothing}, {"T", tokens::copied(0)}}),
                   item.buffer()),
            "⟨# [ automatically_derived ] # [ allow ( deprecated ) ] impl "
            ":: std :: fmt :: Display for⟩ «Name» { }");
  EXPECT_EQ(
      layout(text.as_template().expand({{"g", x}, {"T", tokens::copied(0)}}),
             item.buffer()),
      "⟨# [ automatically_derived ] # [ allow ( deprecated ) ] impl⟩ x "
      "⟨:: std :: fmt :: Display for⟩ «Name» { }");
}

TEST(Template, SourceTextLexesAsTheTemplateSpacingSays) {
  // The compiler joins a punct to a punct written right after it: the source
  // text must give every punct the spacing of the template rule.
  const char* const texts[] = {
      "a >> = b; c >>, d; e > > f; g >>> h; i :: j : : k; l ->> m;",
      "fn f<'a, T: Iterator<Item = Vec<u8>>>(x: &'a T) -> &'static str { x }",
      "$x:tt $($y:expr),* => { $x ..= ... .. #[a] #![b] || |c| !d && e }",
      "\"q \\\" \\\\ \\n \\t \\0 {}\" 1.5 7 'x '_ ::std::write!(f, \"{}\", 0)",
  };
  for (const char* text : texts) {
    const TokenStream out = testing::quote(text);
    // Without a source record the comparison below would pass on made tokens alone and say nothing
    // about source text.
    bool has_source = false;
    for (const vt_record& r : out.records()) {
      has_source = has_source || r.kind == VT_OUT_SOURCE;
    }
    EXPECT_TRUE(has_source) << text;
    EXPECT_EQ(print(out), testing::describe_template(text)) << text;
  }
}

TEST(Template, TakesGivenBindingsBesideTheCallsOwn) {
  // What a part of the model binds of itself, as an implementation header
  // does; a name the call binds too is the call's.
  const TokenStream a = tokens::made_ident("a");
  const tokens::Binding given[] = {{"a", a}, {"b", tokens::copied(0)}};
  const TokenStream c = tokens::made_ident("c");
  const support::LexedSource item = testing::lex_item("Name");
  const tokens::LexedTemplate text("#a #b #c #a");
  EXPECT_EQ(describe(text.as_template().expand({given, 2}, {{"c", c}}),
                     item.buffer()),
            testing::describe_template("a «Name» c a"));
  EXPECT_EQ(
      describe(text.as_template().expand(
                   {given, 2}, {{"b", tokens::string_literal("b")}, {"c", c}}),
               item.buffer()),
      testing::describe_template("a \"b\" c a"));
  try {
    text.as_template().expand({given, 2});
    ADD_FAILURE() << "expanded";
  } catch (const ExpansionFailure& failure) {
    EXPECT_EQ(failure.message, "internal error: template names #c unbound");
  }
}

TEST(Template, AConstantIsMadeAtCompileTimeAndLexesOnItsFirstExpansion) {
  static_assert(std::is_trivially_destructible_v<tokens::Template>);
  constinit static const tokens::Template kArm("Self::#v => #text,");
  const support::LexedSource item = testing::lex_item("Name");
  for (int use = 0; use < 2; ++use) {
    EXPECT_EQ(describe(kArm.expand({{"v", tokens::copied(0)},
                                    {"text", tokens::string_literal("N")}}),
                       item.buffer()),
              testing::describe_template(R"(Self::«Name» => "N",)"));
  }
}

TEST(Template, AConstantThatDoesNotLexFailsEveryExpansion) {
  constinit static const tokens::Template kBroken("a \"unterminated");
  for (int use = 0; use < 2; ++use) {
    try {
      kBroken.expand();
      ADD_FAILURE() << "expanded";
    } catch (const ExpansionFailure& failure) {
      EXPECT_EQ(failure.message,
                "internal error: template does not lex: unterminated string "
                "at byte 2");
    }
  }
}

TEST(Template, ThreadsExpandingAConstantFirstAtOnceShareOneLexedForm) {
  // Each round a template none has expanded yet, so that the threads race
  // to lex it and to keep their copy.
  struct Round {
    const char* text;
    tokens::Template constant;
  };
  static const Round kRounds[] = {
      {"a :: b #x c", tokens::Template("a :: b #x c")},
      {"{ #x } => d", tokens::Template("{ #x } => d")},
      {"fn f ( #x ) -> u8 { 0 }", tokens::Template("fn f ( #x ) -> u8 { 0 }")},
      {"'a #x 'b", tokens::Template("'a #x 'b")}};
  const TokenStream x = tokens::made_ident("x");
  for (const Round& round : kRounds) {
    std::vector<std::string> printed(8);
    std::vector<std::thread> threads;
    for (std::string& out : printed) {
      threads.emplace_back([&round, &x, &out] {
        for (int use = 0; use < 50; ++use) {
          out = print(round.constant.expand({{"x", x}}));
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    for (const std::string& out : printed) {
      EXPECT_EQ(out, print(testing::quote(round.text, {{"x", x}})))
          << round.text;
    }
  }
}

TEST(Template, FailsOnAnUnboundName) {
  try {
    testing::quote("impl #Missing {}");
    ADD_FAILURE() << "expanded";
  } catch (const ExpansionFailure& failure) {
    EXPECT_EQ(failure.message,
              "internal error: template names #Missing unbound");
  }
}

TEST(Template, TakesAsManyInsertionsAsItsBoundAndFailsBeyond) {
  std::string text;
  for (std::uint32_t i = 0; i < tokens::LexedTemplate::kMaxHoles; ++i) {
    text += "#x ";
  }
  const TokenStream x = tokens::made_ident("x");
  EXPECT_EQ(testing::quote(text, {{"x", x}}).records().size(),
            tokens::LexedTemplate::kMaxHoles);
  try {
    tokens::LexedTemplate(text + "#x");
    ADD_FAILURE() << "lexed";
  } catch (const ExpansionFailure& failure) {
    EXPECT_EQ(failure.message,
              "internal error: template has more than 32 insertions");
  }
}

TEST(MacroError, DebugFormQuotesEveryMessage) {
  EXPECT_EQ(tokens::MacroError("expected `,`").debug_form(),
            R"(Error("expected `,`"))");
  EXPECT_EQ(tokens::MacroError("a \"b\" \\ \n\t\x01").debug_form(),
            R"(Error("a \"b\" \\ \n\t\u{1}"))");
  tokens::MacroError several("first");
  several.add("second");
  EXPECT_EQ(several.debug_form(), R"(Error(["first", "second"]))");
  // A copy keeps its messages whatever becomes of the original.
  base::Optional<tokens::MacroError> original = several;
  const tokens::MacroError copy = *original;
  original->add("third");
  original.reset();
  EXPECT_EQ(copy.debug_form(), R"(Error(["first", "second"]))");
  EXPECT_EQ(copy.message(1), "second");
  EXPECT_EQ(tokens::format_message("{}::{} has {}", {"Foo", "B"}),
            "Foo::B has {}");
  try {
    tokens::fail_unequal("E::B has 2 fields", 2, 1);
  } catch (const ExpansionFailure& failure) {
    EXPECT_EQ(failure.message,
              "assertion `left == right` failed: E::B has 2 fields\n  left: "
              "2\n right: 1");
  }
}

}  // namespace
}  // namespace vantrelo
