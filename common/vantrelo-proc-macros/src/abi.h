/* The C ABI between the Rust bridge (bridge.rs) and the C++ core.
 *
 * One flat pass in, one flat pass out. The input is the item's token trees
 * flattened in order: a group is an open record, its contents, and a close
 * record. The output has the same shape, plus copy records that stand for an
 * input tree (a whole group included) reproduced with its source position.
 *
 * Both record types are 16 bytes; bridge.rs mirrors them with #[repr(C)] and
 * checks the size, and the C++ side static_asserts it. */
#ifndef VANTRELO_ABI_H
#define VANTRELO_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Record kinds of the input. */
enum {
  VT_IN_IDENT =
      0, /* text: as the compiler prints it, `r#` kept; flag: 1 if raw */
  VT_IN_PUNCT = 1,       /* value: the character; flag: 1 if joint */
  VT_IN_LITERAL = 2,     /* text: the literal's source form */
  VT_IN_GROUP_OPEN = 3,  /* flag: delimiter; value: index of the close record */
  VT_IN_GROUP_CLOSE = 4, /* flag: delimiter */
};

/* Record kinds of the output. Made tokens are placed at the call site. */
enum {
  VT_OUT_IDENT = 0,       /* text without `r#`; flag: 1 if raw */
  VT_OUT_PUNCT = 1,       /* value: the character; flag: 1 if joint */
  VT_OUT_LITERAL = 2,     /* flag: literal kind (VT_LIT_*); text: see there */
  VT_OUT_GROUP_OPEN = 3,  /* flag: delimiter */
  VT_OUT_GROUP_CLOSE = 4, /* flag: delimiter */
  /* value: index of an input record that starts a tree; flag: 1 on the
   * last copy of that tree, which the bridge moves instead of cloning. */
  VT_OUT_COPY = 5,
  /* text: Rust source of whole token trees, every one made at the call site
   * (the compiler parses it there); written so that its lexer gives every
   * punct the spacing the core chose. */
  VT_OUT_SOURCE = 6,
};

enum {
  VT_DELIM_PARENTHESIS = 0,
  VT_DELIM_BRACE = 1,
  VT_DELIM_BRACKET = 2,
  VT_DELIM_NONE = 3,
};

/* Literal kinds of the output, each built with its typed constructor. */
enum {
  VT_LIT_STRING = 0,        /* text: the value, unescaped */
  VT_LIT_INTEGER = 1,       /* text: decimal digits, no suffix */
  VT_LIT_INTEGER_USIZE = 2, /* text: decimal digits, `usize` suffix */
  VT_LIT_SOURCE = 3,        /* text: source form, for anything else */
};

typedef struct vt_record {
  uint8_t kind;
  uint8_t flag;
  uint16_t reserved;
  uint32_t value;
  uint32_t text_start;
  uint32_t text_len;
} vt_record;

/* What the core hands back. On success `records` and `text` describe the
 * output; on failure `records` is empty and `text` holds the message. The
 * memory belongs to the core until vt_expansion_free. */
enum {
  VT_STATUS_OK = 0,
  VT_STATUS_FAILED = 1,
};

typedef struct vt_expansion {
  uint32_t status;
  const vt_record* records;
  size_t record_count;
  const char* text;
  size_t text_len;
  void* owner;
} vt_expansion;

/* Runs one expansion of the macro whose source name is `name`
 * (`EnumDisplay`, `deserialize_default_on_error`) on the item's records. The
 * core's registry is the one list of macros: an unknown name is an ordinary
 * failure. Never throws and never aborts on any input; `out` is always
 * filled and must be released with vt_expansion_free. */
void vt_expand(const char* name, size_t name_len, const vt_record* records,
               size_t record_count, const char* text, size_t text_len,
               vt_expansion* out);

void vt_expansion_free(vt_expansion* expansion);

#ifdef __cplusplus
}
#endif

#endif
