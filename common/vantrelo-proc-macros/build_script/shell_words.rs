//! Command lines split into words as a POSIX shell splits them, for the
//! compiler and archiver variables and, on request, the flags.

/// Where the split is: outside quotes, in single or double quotes, or just
/// after a backslash outside or inside double quotes.
const PLAIN: u8 = 0;
const SINGLE: u8 = 1;
const DOUBLE: u8 = 2;
const ESCAPE: u8 = 3;
const DOUBLE_ESCAPE: u8 = 4;

/// Adds the words of `text` to `words`. Blanks separate words, single
/// quotes keep everything, double quotes keep everything but `\` before
/// `"`, `\`, `$` and `` ` ``, and a bare `\` keeps the next character;
/// or, when `blanks_only`, words are whatever lies between ASCII
/// whitespace.
///
/// Every character that steers the split is ASCII, so the text between
/// them is copied into the word a slice at a time.
pub fn split(
    text: &str,
    blanks_only: bool,
    words: &mut Vec<&'static str>,
) -> Result<(), &'static str> {
    let bytes = text.as_bytes();
    let mut word = "";
    // Whether a word has begun (`''` is an empty word), and where the text
    // still to copy into it begins.
    let mut in_word = false;
    let mut from = 0;
    let mut state = PLAIN;
    for i in 0..bytes.len() {
        let c = bytes[i];
        let (next, keep_from) = match state {
            PLAIN if blanks_only || !matches!(c, b'\'' | b'"' | b'\\') => {
                let blank = if blanks_only {
                    c.is_ascii_whitespace()
                } else {
                    matches!(c, b' ' | b'\t' | b'\n')
                };
                if !blank {
                    in_word = true;
                    continue;
                }
                word = crate::concat(&[word, &text[from..i]]);
                if in_word {
                    words.push(word);
                    word = "";
                }
                in_word = false;
                (PLAIN, i + 1)
            }
            PLAIN => {
                in_word |= c != b'\\';
                let next = match c {
                    b'\'' => SINGLE,
                    b'"' => DOUBLE,
                    _ => ESCAPE,
                };
                word = crate::concat(&[word, &text[from..i]]);
                (next, i + 1)
            }
            SINGLE if c != b'\'' => continue,
            DOUBLE if c != b'"' && c != b'\\' => continue,
            DOUBLE if c == b'\\' => {
                word = crate::concat(&[word, &text[from..i]]);
                (DOUBLE_ESCAPE, i + 1)
            }
            SINGLE | DOUBLE => {
                word = crate::concat(&[word, &text[from..i]]);
                (PLAIN, i + 1)
            }
            // A backslash keeps the character after it (in double quotes,
            // only those it escapes there, else both); before a line end it
            // keeps nothing and begins no word.
            ESCAPE if c == b'\n' => (PLAIN, i + 1),
            ESCAPE => {
                in_word = true;
                (PLAIN, i)
            }
            _ => match c {
                b'\n' => (DOUBLE, i + 1),
                b'"' | b'\\' | b'$' | b'`' => (DOUBLE, i),
                _ => (DOUBLE, i - 1),
            },
        };
        state = next;
        from = keep_from;
    }
    match state {
        PLAIN => {}
        SINGLE => return Err("unterminated single quote"),
        ESCAPE => return Err("a trailing backslash"),
        _ => return Err("unterminated double quote"),
    }
    word = crate::concat(&[word, &text[from..bytes.len()]]);
    if in_word {
        words.push(word);
    }
    Ok(())
}
