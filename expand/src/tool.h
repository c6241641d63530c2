/* The C ABI between the tool's Rust main (main.rs), which handles the
 * command line, the files and rustfmt, and its C++ side, which finds the
 * macro uses in a source file, hands each item to the core as the compiler
 * would and writes the results.
 *
 * Every text a report holds belongs to the C++ side until
 * vt_tool_report_free. No function throws. */
#ifndef VANTRELO_EXPAND_TOOL_H
#define VANTRELO_EXPAND_TOOL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  VT_TOOL_OK = 0,        /* every expansion succeeded */
  VT_TOOL_FAILED = 1,    /* at least one expansion failed */
  VT_TOOL_BAD_INPUT = 2, /* nothing was expanded: `err` says why */
};

typedef struct vt_tool_report {
  uint32_t status;
  /* The expansions as Rust source, each under a comment naming the macro,
   * the item and its line. */
  const char* out;
  size_t out_len;
  /* One `FILE:LINE:COL: MACRO: message` per failed expansion, or the one
   * line that says why nothing was expanded; each ends in a line feed. */
  const char* err;
  size_t err_len;
  void* owner;
} vt_tool_report;

/* Expands every use of the library's macros in `source`, a whole Rust source
 * file, naming it `file_name` in headers and failure lines. With `forced`
 * (a macro's name; NULL for none) every struct, enum and union is expanded
 * with that macro alone, whatever its attributes say. */
void vt_tool_expand(const char* file_name, size_t file_name_len,
                    const char* source, size_t source_len, const char* forced,
                    size_t forced_len, vt_tool_report* out);

/* Whether `name` is one of the library's macros. */
int vt_tool_is_macro(const char* name, size_t name_len);

/* The macros, one line each, in `out`: name, kind, helper attribute. */
void vt_tool_list(vt_tool_report* out);

void vt_tool_report_free(vt_tool_report* report);

#ifdef __cplusplus
}
#endif

#endif
