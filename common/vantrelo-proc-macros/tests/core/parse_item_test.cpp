#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "item/item.h"
#include "support.h"

namespace vantrelo::item {
namespace {

using testing::lex_item;

// The tokens of a range, one after another: a space between two tokens,
// none after an opening delimiter or a `'`, none before a closing one, and
// none between an identifier and the group after it.
std::string spell(const tokens::TokenBuffer& tokens, tokens::TokenRange range) {
  std::string out;
  bool glue = true;
  for (tokens::TokenIndex i = range.begin; i < range.end; ++i) {
    const bool closing = tokens.kind(i) == tokens::TokenKind::GroupClose;
    const bool call =
        tokens.is_group(i) && i > range.begin && tokens.is_ident(i - 1);
    if (!glue && !closing && !call) {
      out += ' ';
    }
    glue = false;
    switch (tokens.kind(i)) {
      case tokens::TokenKind::Ident:
      case tokens::TokenKind::Literal:
        out += tokens.text(i);
        break;
      case tokens::TokenKind::Punct:
        out += tokens.punct(i);
        glue = tokens.punct(i) == '\'';
        break;
      case tokens::TokenKind::GroupOpen:
      case tokens::TokenKind::GroupClose: {
        constexpr std::string_view kOpen[] = {"(", "{", "[", "⁅"};
        constexpr std::string_view kClose[] = {")", "}", "]", "⁆"};
        const auto d = static_cast<int>(tokens.delimiter(i));
        out += closing ? kClose[d] : kOpen[d];
        glue = !closing;
        break;
      }
    }
  }
  return out;
}

std::string piece(const tokens::TokenBuffer& tokens, tokens::TokenRange range) {
  return "«" + spell(tokens, range) + "»";
}

std::string summarize_attributes(const tokens::TokenBuffer& tokens,
                                 base::View<AttributeInput> list) {
  std::string out;
  for (const AttributeInput& a : list) {
    out += a.style == AttributeInput::Style::Inner ? "#![" : "#[";
    if (a.leading_colons) {
      out += "::";
    }
    for (std::size_t i = 0; i < a.path.size(); ++i) {
      out += (i == 0 ? "" : "::");
      out += a.path[i].text;
    }
    if (a.path.empty()) {
      out += "?";
    }
    if (a.arguments == AttributeInput::Arguments::List) {
      out += spell(tokens, {a.list, tokens.next_tree(a.list)});
    } else if (a.arguments == AttributeInput::Arguments::Value) {
      out += " = " + piece(tokens, a.value);
    }
    out += "] ";
  }
  return out;
}

std::string summarize_fields(const tokens::TokenBuffer& tokens,
                             const FieldSet& set) {
  if (set.shape == FieldShape::Unit) {
    return "";
  }
  std::string out = set.shape == FieldShape::Named ? "{" : "(";
  for (std::size_t i = 0; i < set.fields.size(); ++i) {
    const FieldInput& f = set.fields[i];
    out += (i == 0 ? "" : "; ");
    out += summarize_attributes(tokens, f.attributes);
    if (!f.visibility.empty()) {
      out += "vis" + piece(tokens, f.visibility) + " ";
    }
    if (f.name) {
      out += std::string(f.name->text) + ": ";
    }
    out += piece(tokens, f.type);
    if (f.default_value) {
      out += " = " + piece(tokens, *f.default_value);
    }
  }
  out += set.shape == FieldShape::Named ? "}" : ")";
  return out;
}

// The model in one line: attributes, visibility, keyword, name, generic
// parameters, where predicates, then the body; every kept run in «».
std::string summarize(const tokens::TokenBuffer& tokens,
                      const ItemInput& item) {
  std::string out = summarize_attributes(tokens, item.attributes);
  if (!item.visibility.empty()) {
    out += "vis" + piece(tokens, item.visibility) + " ";
  }
  out += std::string(tokens.text(item.keyword)) + " " +
         std::string(item.name.text);
  const GenericsInput& g = item.generics;
  if (g.open) {
    out += "<";
    for (std::size_t i = 0; i < g.params.size(); ++i) {
      const GenericParamInput& p = g.params[i];
      out += (i == 0 ? "" : " ");
      out += summarize_attributes(tokens, p.attributes);
      if (p.kind == GenericParamInput::Kind::Const) {
        out += "const ";
      }
      out += spell(tokens, p.name);
      if (p.colon) {
        out += ": " + piece(tokens, p.bounds);
      }
      if (p.default_value) {
        out += " = " + piece(tokens, *p.default_value);
      }
      out += p.comma ? "," : "";
    }
    out += g.close ? ">" : "<no close>";
  }
  if (g.where_clause) {
    out += " where";
    for (const tokens::TokenRange& predicate : g.where_clause->predicates) {
      out += " " + piece(tokens, predicate);
    }
  }
  switch (item.body.kind) {
    case BodyKind::Struct:
    case BodyKind::Union:
      out += item.body.fields.shape == FieldShape::Unit
                 ? ";"
                 : " " + summarize_fields(tokens, item.body.fields);
      break;
    case BodyKind::Enum:
      out += " {";
      for (std::size_t i = 0; i < item.body.variants.size(); ++i) {
        const VariantInput& v = item.body.variants[i];
        out += (i == 0 ? "" : "; ");
        out += summarize_attributes(tokens, v.attributes);
        out += std::string(v.name.text) + summarize_fields(tokens, v.fields);
        if (v.discriminant) {
          out += " = " + piece(tokens, *v.discriminant);
        }
      }
      out += "}";
      break;
  }
  return out;
}

std::string parse_and_summarize(const tokens::TokenBuffer& tokens) {
  const tokens::Expected<ItemInput> item = parse_item(tokens);
  if (!item.ok()) {
    return "error: " + std::string(item.error().message(0));
  }
  return summarize(tokens, item.value());
}

// Sources for inputs that carry invisible groups: `$( ... )` stands for an
// invisible group around the tokens inside, as macro_rules fragments arrive.
support::LexedSource with_invisible_groups(std::string_view source) {
  const support::LexedSource lexed = lex_item(source);
  const std::vector<vt_record> in(lexed.records.begin(), lexed.records.end());
  std::vector<bool> dropped(in.size(), false);
  std::vector<vt_record> records = in;
  for (std::size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i].kind == VT_IN_PUNCT && in[i].value == '$' &&
        in[i + 1].kind == VT_IN_GROUP_OPEN &&
        in[i + 1].flag == VT_DELIM_PARENTHESIS) {
      dropped[i] = true;
      records[i + 1].flag = VT_DELIM_NONE;
      records[in[i + 1].value].flag = VT_DELIM_NONE;
    }
  }
  std::vector<std::uint32_t> new_index(in.size(), 0);
  support::LexedSource out;
  out.text = lexed.text;
  for (std::size_t i = 0; i < in.size(); ++i) {
    new_index[i] = static_cast<std::uint32_t>(out.records.size());
    if (!dropped[i]) {
      out.records.push_back(records[i]);
      out.offsets.push_back(lexed.offsets[i]);
    }
  }
  for (vt_record& r : out.records) {
    if (r.kind == VT_IN_GROUP_OPEN) {
      r.value = new_index[r.value];
    }
  }
  return out;
}

// What the expected text means depends on the test: a summary, an error message, or the leading
// identifier of a type.
struct Case {
  std::string_view source;
  std::string_view expected;
};

TEST(ParseItem, ParsesItems) {
  const std::vector<Case> cases = {
      // Shapes.
      {"struct S;", "struct S;"},
      {"struct S {}", "struct S {}"},
      {"struct S();", "struct S ()"},
      {"struct S { a: u8, pub b: Vec<u8>, }",
       "struct S {a: «u8»; vis«pub» b: «Vec < u8 >»}"},
      {"struct S(u8, u16,);", "struct S («u8»; «u16»)"},
      {"enum E {}", "enum E {}"},
      {"enum E { A, B {}, C(), D(u8, u16), F { x: u8, }, }",
       "enum E {A; B{}; C(); D(«u8»; «u16»); F{x: «u8»}}"},
      {"union U { a: u8, b: u16 }", "union U {a: «u8»; b: «u16»}"},
      // What the compiler hands over, `>>` as two puncts included.
      {"/// Doc\npub(crate) struct S<'a, T: Clone + 'a = u8>(&'a T, "
       "Vec<Vec<u8>>, fn(u8) -> u8) where T: Copy, ;",
       "#[doc = «\" Doc\"»] vis«pub(crate)» struct S<'a, T: «Clone + 'a» = "
       "«u8»> where «T : Copy ,» («& 'a T»; «Vec < Vec < u8 > >»; "
       "«fn(u8) - > u8»)"},
      // Visibilities, and `pub` before a tuple type.
      {"pub(self) struct S(pub(super) u8, pub(in crate::a) u16, "
       "pub (u8, u16), pub(crate) (u8), pub(crate::A));",
       "vis«pub(self)» struct S (vis«pub(super)» «u8»; "
       "vis«pub(in crate : : a)» «u16»; vis«pub» «(u8 , u16)»; "
       "vis«pub(crate)» «(u8)»; vis«pub» «(crate : : A)»)"},
      {"pub struct S { pub(crate) a: u8 }",
       "vis«pub» struct S {vis«pub(crate)» a: «u8»}"},
      // Field types end at a comma at angle depth 0.
      {"struct S { a: HashMap<K, V>, b: fn(u8, u16) -> u8, c: [u8; 4], "
       "d: &'a mut T, e: dyn Fn(u8) -> Box<dyn Foo + Send> + 'static, "
       "f: <T as Trait>::Assoc, g: Foo<Bar<u8>>, h: Foo<{ N + 1 }, -1> }",
       "struct S {a: «HashMap < K , V >»; b: «fn(u8 , u16) - > u8»; "
       "c: «[u8 ; 4]»; d: «& 'a mut T»; "
       "e: «dyn Fn(u8) - > Box < dyn Foo + Send > + 'static»; "
       "f: «< T as Trait > : : Assoc»; g: «Foo < Bar < u8 > >»; "
       "h: «Foo < {N + 1} , - 1 >»}"},
      // Bounds: `->`, `for<'a>`, `?Sized`, a trailing `+`, an empty list,
      // lifetime bounds, attributes on parameters, `>>` closing two lists.
      {"struct S<F: Fn(u8) -> u8, G: for<'a> Fn(&'a u8), T: ?Sized, "
       "U: Clone +, V:, 'a: 'b + 'c, 'd:, #[cfg(x)] W, X: Into<Vec<u8>>>;",
       "struct S<F: «Fn(u8) - > u8», G: «for < 'a > Fn(& 'a u8)», "
       "T: «? Sized», U: «Clone +», V: «», 'a: «'b + 'c», 'd: «», "
       "#[cfg(x)] W, X: «Into < Vec < u8 > >»>;"},
      {"struct S<F: Fn() -> Vec<u8>>(F);",
       "struct S<F: «Fn() - > Vec < u8 >»> («F»)"},
      // Defaults of type and const parameters.
      {"struct S<T: Clone = Vec<u8>, U = HashMap<u8, Vec<u8>>>;",
       "struct S<T: «Clone» = «Vec < u8 >», "
       "U = «HashMap < u8 , Vec < u8 > >»>;"},
      {"struct S<const N: usize = 3, const M: usize = { 1 + 2 }, "
       "const K: i32 = -1, const B: bool,>;",
       "struct S<const N: «usize» = «3», const M: «usize» = «{1 + 2}», "
       "const K: «i32» = «- 1», const B: «bool»,>;"},
      {"struct S<>;", "struct S<>;"},
      // `>=` and `>>=` split by the compiler.
      {"struct S<T: Foo<u8>= u8, U: A<B<u8>>= u8>;",
       "struct S<T: «Foo < u8 >» = «u8», U: «A < B < u8 > >» = «u8»>;"},
      // Where clauses on every kind of body.
      {"struct S<T> where T: Copy { t: T }",
       "struct S<T> where «T : Copy» {t: «T»}"},
      {"struct S<T> where T: Copy, { t: T }",
       "struct S<T> where «T : Copy ,» {t: «T»}"},
      {"struct S<T>(T) where T: Copy;", "struct S<T> where «T : Copy» («T»)"},
      {"struct S<T> where T: Copy;", "struct S<T> where «T : Copy»;"},
      {"struct S where;", "struct S where;"},
      {"struct S where {}", "struct S where {}"},
      {"enum E<T> where T: Iterator<Item = u8>, { A(T) }",
       "enum E<T> where «T : Iterator < Item = u8 > ,» {A(«T»)}"},
      {"union U<T: Copy> where T: Clone { t: T }",
       "union U<T: «Copy»> where «T : Clone» {t: «T»}"},
      {"struct S<T, const N: usize> where for<'a> &'a T: Trait, "
       "Vec<T>: Clone, [u8; N]: Sized, Foo<{ N + 1 }>: Bar, 'a: 'b { t: T }",
       "struct S<T, const N: «usize»> where «for < 'a > & 'a T : Trait ,» "
       "«Vec < T > : Clone ,» «[u8 ; N] : Sized ,» "
       "«Foo < {N + 1} > : Bar ,» «'a : 'b» {t: «T»}"},
      // Discriminants: `<` is an operator unless it opens a turbofish or a
      // qualified path.
      {"enum E { A = 1, B = 1 << 2, C = (1 < 2) as isize, "
       "D = f::<u8, u16>(), E = <T as Foo>::X, F = { 3 }, G = -1, "
       "H = 8 >> 1, I = 1 << <T as Foo>::X, J = a < b, K = x as u8, "
       "L = <T>::X + <U as V<u8, u16>>::Y, M = 1 <= 2 }",
       "enum E {A = «1»; B = «1 < < 2»; C = «(1 < 2) as isize»; "
       "D = «f : : < u8 , u16 > ()»; E = «< T as Foo > : : X»; F = «{3}»; "
       "G = «- 1»; H = «8 > > 1»; I = «1 < < < T as Foo > : : X»; "
       "J = «a < b»; K = «x as u8»; "
       "L = «< T > : : X + < U as V < u8 , u16 > > : : Y»; M = «1 < = 2»}"},
      {"enum E { A(u8) = 1, B { x: u8 } = 2, C }",
       "enum E {A(«u8») = «1»; B{x: «u8»} = «2»; C}"},
      // Field default values end the type at `=`; `=` inside angle
      // brackets or groups is part of it.
      {"struct S { a: u32 = 1, b: Option<Vec<u8>> = None, "
       "c: impl Iterator<Item = u8> = f::<u8, u16>() + 1, d: [u8; 2] = [0; 2], "
       "e: u8 }",
       "struct S {a: «u32» = «1»; b: «Option < Vec < u8 > >» = «None»; "
       "c: «impl Iterator < Item = u8 >» = «f : : < u8 , u16 > () + 1»; "
       "d: «[u8 ; 2]» = «[0 ; 2]»; e: «u8»}"},
      {"enum E { V { #[a] pub x: u8 = 2 } = 3 }",
       "enum E {V{#[a] vis«pub» x: «u8» = «2»} = «3»}"},
      {"struct S(u8 = 3, u16);", "struct S («u8» = «3»; «u16»)"},
      // `< <` is a comparison before a qualified path, not a shift.
      {"enum E { A = a < <HashMap<u8, u16>>::X, B }",
       "enum E {A = «a < < HashMap < u8 , u16 > > : : X»; B}"},
      // After `as` comes a type: its `<` open generic arguments behind `&`,
      // `*const` or `fn() ->` too.
      {"enum E { A = x as *const Vec<u8, u16> as usize, B = x as &'a F<u8, "
       "u16>, C = x as extern \"C\" fn(u8) -> F<u8, u16>, D = 1 }",
       "enum E {A = «x as * const Vec < u8 , u16 > as usize»; "
       "B = «x as & 'a F < u8 , u16 >»; "
       "C = «x as extern \"C\" fn(u8) - > F < u8 , u16 >»; D = «1»}"},
      // `union` is a keyword only before a name.
      {"struct union { union: union }", "struct union {union: «union»}"},
      {"union union { union: u8 }", "union union {union: «u8»}"},
      {"enum union { union }", "enum union {union}"},
      // Attributes of every form are kept; malformed contents get no path.
      {"#[doc = \"x\"] #[serde(rename = \"a\", default)] "
       "#[cfg_attr(feature = \"x\", derive(Debug))] #[rustfmt::skip] "
       "#[a::b(c)] #[x = 1 + 2] #[::lead] #![inner] #[x[a]] #[x{a}] "
       "struct S;",
       "#[doc = «\"x\"»] #[serde(rename = \"a\" , default)] "
       "#[cfg_attr(feature = \"x\" , derive(Debug))] #[rustfmt::skip] "
       "#[a::b(c)] #[x = «1 + 2»] #[::lead] #![inner] #[x[a]] #[x{a}] "
       "struct S;"},
      {"#[1 + 2] #[a b] #[a =] #[a::] #[a() ()] #[] #[::] #[a::<b>] "
       "struct S;",
       "#[?] #[?] #[?] #[?] #[?] #[?] #[?] #[?] struct S;"},
      // Two alone colons are no `::`.
      {"#[a: :b(c)] #[: :a] #[a:: b(c)] struct S;",
       "#[?] #[?] #[a::b(c)] struct S;"},
      {"#[type] #[self::a = b] #[crate::x(y)] struct S;",
       "#[type] #[self::a = «b»] #[crate::x(y)] struct S;"},
      {"enum E { #[a] A, #[b(c)] B { #[d] x: u8 }, C(#[e] pub u8), "
       "#[f] pub D }",
       "enum E {#[a] A; #[b(c)] B{#[d] x: «u8»}; C(#[e] vis«pub» «u8»); "
       "#[f] D}"},
      // Raw identifiers keep their `r#`.
      {"struct r#S { r#type: r#u8 }", "struct r#S {r#type: «r#u8»}"},
  };
  for (const Case& c : cases) {
    const support::LexedSource lexed = lex_item(c.source);
    EXPECT_EQ(parse_and_summarize(lexed.buffer()), c.expected) << c.source;
  }
}

TEST(ParseItem, AcceptsInvisibleGroups) {
  const std::vector<Case> cases = {
      {"$(pub) struct S { $() a: $(Option<u8>), $(pub(crate)) b: u8 }",
       "vis«⁅pub⁆» struct S {vis«⁅⁆» a: «⁅Option < u8 >⁆»; "
       "vis«⁅pub(crate)⁆» b: «u8»}"},
      {"$() struct S($(Vec<u8>), $(pub) u8, $(u8));",
       "vis«⁅⁆» struct S («⁅Vec < u8 >⁆»; vis«⁅pub⁆» «u8»; «⁅u8⁆»)"},
      {"enum E { A = $(1 + 2), B = $(1) << 2 }",
       "enum E {A = «⁅1 + 2⁆»; B = «⁅1⁆ < < 2»}"},
      {"struct S<T: $(Clone) + Send = $(u8)> where $(T): $(Copy);",
       "struct S<T: «⁅Clone⁆ + Send» = «⁅u8⁆»> where «⁅T⁆ : ⁅Copy⁆»;"},
      {"#[$(serde(default))] #[$($(a = 1))] struct $(S) { $(a): u8 }",
       "#[serde(default)] #[a = «1»] struct S {a: «u8»}"},
      {"enum E { $(A), B($(u8)) }", "enum E {A; B(«⁅u8⁆»)}"},
      {"struct S<$(T), const $(N): $(usize)>;",
       "struct S<⁅T⁆, const ⁅N⁆: «⁅usize⁆»>;"},
      {"struct S<$('a): $('b), $('b), T: $('a)>(&$('a) T);",
       "struct S<⁅'a⁆: «⁅'b⁆», ⁅'b⁆, T: «⁅'a⁆»> («& ⁅'a⁆ T»)"},
  };
  for (const Case& c : cases) {
    const support::LexedSource lexed = with_invisible_groups(c.source);
    EXPECT_EQ(parse_and_summarize(lexed.buffer()), c.expected) << c.source;
  }
}

TEST(ParseItem, RejectsWithClearMessages) {
  const std::vector<Case> cases = {
      {"", "unexpected end of input, expected `struct`, `enum` or `union`"},
      {"pub", "unexpected end of input, expected `struct`, `enum` or `union`"},
      {"fn foo() {}", "expected `struct`, `enum` or `union`"},
      {"type X = u8;", "expected `struct`, `enum` or `union`"},
      {"impl S {}", "expected `struct`, `enum` or `union`"},
      {"union {}", "expected `struct`, `enum` or `union`"},
      {"struct", "unexpected end of input, expected identifier"},
      {"struct {}", "expected identifier"},
      {"struct fn;", "expected identifier, found keyword `fn`"},
      {"struct S",
       "unexpected end of input, expected `where`, `{`, `(` or `;`"},
      {"struct S = 1;", "expected `where`, `{`, `(` or `;`"},
      {"struct S(u8)", "unexpected end of input, expected `;`"},
      {"struct S(u8) {}", "expected `;`"},
      {"struct S where T: Copy",
       "unexpected end of input, expected `{` or `;`"},
      {"struct S where , {}", "expected where predicate"},
      {"struct S where T: Vec<u8 {}", "unexpected end of input, expected `>`"},
      {"struct S where T: u8> {}", "unexpected `>`"},
      {"struct S<T", "unexpected end of input, expected `,` or `>`"},
      {"struct S<T: Vec<u8>;", "unexpected end of input, expected `,` or `>`"},
      {"struct S<T U>;", "expected `,` or `>`"},
      {"struct S<,>;", "expected generic parameter"},
      {"struct S<#[a]>;", "expected generic parameter"},
      {"struct S<const N>;", "expected `:`"},
      {"struct S<const N: = 3>;", "expected type"},
      {"struct S<T = >;", "expected type"},
      {"struct S<const N: usize = >;", "expected const value"},
      {"struct S<type>;", "expected identifier, found keyword `type`"},
      {"struct S; struct T;", "unexpected token after the item"},
      {"struct S {} x", "unexpected token after the item"},
      {"struct S { a u8 }", "expected `:`"},
      {"struct S { a: }", "unexpected end of input, expected type"},
      {"struct S { a: u8,, }", "expected identifier"},
      {"struct S { a: Vec<u8 }", "unexpected end of input, expected `>`"},
      {"struct S { a: u8> }", "unexpected `>`"},
      {"struct S(,);", "expected type"},
      {"struct S(pub);", "unexpected end of input, expected type"},
      {"struct S { a: = 1 }", "expected type"},
      {"struct S { a: u8 = }", "unexpected end of input, expected expression"},
      {"struct S { a: u8 = , b: u8 }", "expected expression"},
      {"enum E;", "expected `{`"},
      {"enum E { A B }", "expected `,`"},
      {"enum E { A = }", "unexpected end of input, expected expression"},
      {"enum E { A = , B }", "expected expression"},
      {"enum E { A = <T as Foo }", "unexpected end of input, expected `>`"},
      {"enum E { A = f::<u8, B }", "unexpected end of input, expected `>`"},
      {"enum E { A = x as u8 < 3, B }",
       "unexpected end of input, expected `>`"},
      {"enum E { 1 }", "expected identifier"},
      {"union U;", "expected `{`"},
      {"union U(u8);", "expected `{`"},
      {"#", "unexpected end of input, expected `[`"},
      {"#x struct S;", "expected `[`"},
      {"#! struct S;", "expected `[`"},
  };
  for (const Case& c : cases) {
    const support::LexedSource lexed = lex_item(c.source);
    const tokens::Expected<ItemInput> item = parse_item(lexed.buffer());
    ASSERT_FALSE(item.ok()) << c.source;
    ASSERT_EQ(item.error().message_count(), 1u) << c.source;
    EXPECT_EQ(item.error().message(0), c.expected) << c.source;
  }
}

TEST(ParseItem, ParseStructAcceptsOnlyStructs) {
  const std::vector<Case> cases = {
      {"struct S { a: u8 }", "struct S {a: «u8»}"},
      {"pub struct union(u8);", "vis«pub» struct union («u8»)"},
      {"enum E { A }", "error: expected `struct`"},
      {"union U { a: u8 }", "error: expected `struct`"},
      {"fn f() {}", "error: expected `struct`"},
      {"", "error: unexpected end of input, expected `struct`"},
  };
  for (const Case& c : cases) {
    const support::LexedSource lexed = lex_item(c.source);
    const tokens::Expected<ItemInput> item = parse_struct(lexed.buffer());
    const std::string got =
        item.ok() ? summarize(lexed.buffer(), item.value())
                  : "error: " + std::string(item.error().message(0));
    EXPECT_EQ(got, c.expected) << c.source;
  }
}

TEST(ParseItem, QueriesOnTheModel) {
  const support::LexedSource lexed = lex_item(
      "#[cfg_display] #[::cfg_display] #[config::cfg_display] "
      "#[r#cfg_display] #[r#cfg_displayed] struct S<T>(T);");
  const tokens::Expected<ItemInput> item = parse_item(lexed.buffer());
  ASSERT_TRUE(item.ok());
  const ItemInput& s = item.value();
  EXPECT_TRUE(s.attributes[0].is("cfg_display"));
  EXPECT_FALSE(s.attributes[1].is("cfg_display"));
  EXPECT_FALSE(s.attributes[2].is("cfg_display"));
  EXPECT_TRUE(s.attributes[3].is("cfg_display"));
  EXPECT_FALSE(s.attributes[4].is("cfg_display"));
  EXPECT_FALSE(s.generics.has_no_params());
  EXPECT_EQ(s.body.fields.size(), 1u);

  const std::vector<std::pair<std::string_view, bool>> empties = {
      {"struct S;", true},      {"struct S {}", true},   {"struct S();", true},
      {"struct S(u8);", false}, {"struct S<> {}", true},
  };
  for (const auto& [source, no_fields] : empties) {
    const support::LexedSource l = lex_item(source);
    const tokens::Expected<ItemInput> parsed = parse_item(l.buffer());
    ASSERT_TRUE(parsed.ok()) << source;
    EXPECT_EQ(parsed.value().body.fields.has_no_fields(), no_fields) << source;
    EXPECT_TRUE(parsed.value().generics.has_no_params() || !no_fields)
        << source;
  }
}

TEST(ParseItem, LeadingIdentOfAPathType) {
  const std::vector<Case> cases = {
      {"Option<u32>", "Option"},
      {"::std::option::Option<u32>", "std"},
      {"std::option::Option<u32>", "std"},
      {"Vec::<u8>", "Vec"},
      {"Self", "Self"},
      {"Fn(u8) -> u8", "Fn"},
      {"<T as Trait>::Assoc", ""},
      {"&Option<u32>", ""},
      {"(Option<u32>)", ""},
      {"[u8; 4]", ""},
      {"dyn Foo", ""},
      {"fn(u8) -> u8", ""},
      {"Foo + Send", ""},
      {"_", ""},
      {"$(Option<u8>)", "Option"},
      {"$($(::std::option::Option<u8>))", "std"},
      {"$(&Option<u8>)", ""},
      {"$(Option<u8>)::Assoc", ""},
      {"Option<$(u8)>", "Option"},
      // Two alone colons are no `::`.
      {": :Option<u32>", ""},
      {"Option: :Assoc", ""},
      {"std: :option::Option<u32>", ""},
      {"::Option<u32>", "Option"},
  };
  for (const Case& c : cases) {
    const std::string source = "struct S(" + std::string(c.source) + ");";
    const support::LexedSource lexed = with_invisible_groups(source);
    const tokens::Expected<ItemInput> item = parse_item(lexed.buffer());
    ASSERT_TRUE(item.ok()) << c.source;
    const base::Optional<Ident> ident = leading_ident(
        lexed.buffer(), item.value().body.fields.fields.front().type);
    EXPECT_EQ(ident ? std::string(ident->text) : "", c.expected) << c.source;
  }
}

// Deep nesting costs no stack: groups are skipped, never descended into.
TEST(ParseItem, DeepNestingIsCheap) {
  std::string type;
  for (int i = 0; i < 20000; ++i) {
    type += "(";
  }
  for (int i = 0; i < 20000; ++i) {
    type += ")";
  }
  const support::LexedSource lexed = lex_item("struct S(" + type + ");");
  EXPECT_TRUE(parse_item(lexed.buffer()).ok());
}

}  // namespace
}  // namespace vantrelo::item
