// Identifier characters of Rust source: Unicode XID_Start and XID_Continue.
#pragma once

#include "base/text_view.h"

namespace vantrelo::base {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// True when `text` is an identifier or keyword as Rust writes it, without a
// `r#` prefix: `_`, or an XID_Start or `_` followed by XID_Continue.
bool is_identifier_text(TextView text);

}  // namespace vantrelo::base
