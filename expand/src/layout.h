// An expansion's output written as readable Rust without rustfmt: a line
// per item, statement, field, variant, match arm, attribute and where
// predicate, four spaces of indentation per brace, and spaces between tokens
// as Rust is usually written. The text lexes back to the same tokens.
#pragma once

#include <string>
#include <vector>

#include "source.h"

namespace vantrelo::expand {

std::string layout(const std::vector<Piece>& pieces);

}  // namespace vantrelo::expand
