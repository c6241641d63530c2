//! Command lines split into words as a POSIX shell splits them, for the
//! compiler and archiver variables and, on request, the flags.

/// Adds the words of `text` to `words`. Blanks separate words, single
/// quotes keep everything, double quotes keep everything but `\` before
/// `"`, `\`, `$` and `` ` ``, and a bare `\` keeps the next character; or,
/// when `plain`, words are whatever lies between ASCII whitespace.
pub fn split(text: &str, plain: bool, words: &mut Vec<String>) -> Result<(), &'static str> {
    // The word so far, and whether one has begun: `''` is an empty word.
    let mut word = String::new();
    let mut in_word = false;
    let mut chars = text.chars();
    while let Some(c) = chars.next() {
        let quoting = !plain && matches!(c, '\'' | '"' | '\\');
        if if plain {
            c.is_ascii_whitespace()
        } else {
            matches!(c, ' ' | '\t' | '\n')
        } {
            if in_word {
                words.push(word);
                word = String::new();
            }
            in_word = false;
            continue;
        }
        let began = in_word;
        in_word = true;
        if !quoting {
            word.push(c);
            continue;
        }
        // The quoted text up to the closing quote, or the one escaped
        // character.
        let end = if c == '\\' { None } else { Some(c) };
        loop {
            let Some(d) = chars.next() else {
                return Err(match c {
                    '\'' => "unterminated single quote",
                    '"' => "unterminated double quote",
                    _ => "a trailing backslash",
                });
            };
            if Some(d) == end {
                break;
            }
            match (c, d) {
                // A line continuation: nothing, and no word begun.
                ('\\', '\n') => in_word = began,
                ('"', '\\') => match chars.next() {
                    Some(e @ ('"' | '\\' | '$' | '`')) => word.push(e),
                    Some('\n') => {}
                    Some(e) => {
                        word.push('\\');
                        word.push(e);
                    }
                    None => return Err("unterminated double quote"),
                },
                _ => word.push(d),
            }
            if c == '\\' {
                break;
            }
        }
    }
    if in_word {
        words.push(word);
    }
    Ok(())
}
