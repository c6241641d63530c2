// The item's generics as an implementation header inserts them, in the
// spirit of syn's `Generics::split_for_impl`: the edits a generator makes
// (parameters put in front, a bound appended) are arguments, and the item
// is never changed.
#pragma once

#include <initializer_list>

#include "base/array.h"
#include "base/text_view.h"
#include "item/item.h"
#include "tokens/quote.h"
#include "tokens/token_stream.h"

namespace vantrelo::item {

struct GenericsEdits {
  // Parameters made at the call site, put in front of the item's own in
  // this order: a lifetime when the text starts with `'` (`'de`), else a
  // type parameter (`Context`). Neither gets a bound.
  std::initializer_list<base::TextView> front = {};
  // Made tokens, such as `::std::fmt::Display + ::std::fmt::Debug`,
  // appended to every type parameter the item declares, after a `+` made at
  // the call site unless its bound list is empty or already ends with `+`.
  // Lifetimes, consts and the where clause are left alone.
  tokens::TokenStream bound = {};
};

// What `impl #impl_generics Trait for #Name #type_generics #where_clause`
// inserts; a template binds all four by giving it the header,
// `kOutput.expand(header, {{"body", body}})`. The header is made in place
// by split_for_impl and never copied: its bindings point at its streams.
class ImplHeader {
 public:
  ImplHeader(tokens::TokenStream impl_generics, tokens::TokenStream name,
             tokens::TokenStream type_generics,
             tokens::TokenStream where_clause);
  ImplHeader(const ImplHeader&) = delete;
  ImplHeader& operator=(const ImplHeader&) = delete;
  // Defined in generics.cpp, compiled once rather than in each generator's
  // unit.
  ~ImplHeader();

  // `<'a, T: Clone, const N: usize>`: lifetimes first, defaults dropped;
  // nothing when there are no parameters.
  const tokens::TokenStream impl_generics;
  // The item's name, copied.
  const tokens::TokenStream name;
  // `<'a, T, N>`; nothing when there are no parameters.
  const tokens::TokenStream type_generics;
  // `where` and the predicates as written; nothing when there is no
  // predicate.
  const tokens::TokenStream where_clause;

  // `#impl_generics`, `#Name`, `#type_generics` and `#where_clause`.
  operator base::View<tokens::Binding>() const { return {bindings_, 4}; }

 private:
  const tokens::Binding bindings_[4];
};

ImplHeader split_for_impl(const ItemInput& item,
                          const GenericsEdits& edits = {});

// Only the header's `impl_generics`, for a generator that writes several
// impls of one type whose parameter lists differ.
tokens::TokenStream impl_generics(const ItemInput& item,
                                  const GenericsEdits& edits);

}  // namespace vantrelo::item
