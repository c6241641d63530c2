//! EnumDisplay and ConfigDisplay in plain Rust on `proc_macro`, building the
//! same output trees as the macro crate directly: each group's contents as
//! one `Vec`, collected once; names copied with their spans. It reads only
//! the shapes the benchmarks generate (no generics, no error messages), so
//! it measures the least any derive with that output can cost.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

struct Out(Vec<TokenTree>);

impl Out {
    fn new() -> Self {
        Out(Vec::new())
    }
    fn ident(&mut self, text: &str) -> &mut Self {
        self.0.push(TokenTree::Ident(Ident::new(text, Span::call_site())));
        self
    }
    fn copy(&mut self, tree: &TokenTree) -> &mut Self {
        self.0.push(tree.clone());
        self
    }
    /// Every character joint but the last.
    fn op(&mut self, text: &str) -> &mut Self {
        let count = text.chars().count();
        for (i, ch) in text.chars().enumerate() {
            let spacing = if i + 1 < count { Spacing::Joint } else { Spacing::Alone };
            self.0.push(TokenTree::Punct(Punct::new(ch, spacing)));
        }
        self
    }
    fn lifetime(&mut self, name: &str) -> &mut Self {
        self.0.push(TokenTree::Punct(Punct::new('\'', Spacing::Joint)));
        self.ident(name)
    }
    fn string(&mut self, text: &str) -> &mut Self {
        self.0.push(TokenTree::Literal(Literal::string(text)));
        self
    }
    fn group(&mut self, delimiter: Delimiter, inner: Out) -> &mut Self {
        let stream: TokenStream = inner.0.into_iter().collect();
        self.0.push(TokenTree::Group(Group::new(delimiter, stream)));
        self
    }
    /// `#[allow(deprecated)]`, as the macro crate puts on every impl.
    fn allow_deprecated(&mut self) -> &mut Self {
        let mut lint = Out::new();
        lint.ident("deprecated");
        let mut attribute = Out::new();
        attribute.ident("allow").group(Delimiter::Parenthesis, lint);
        self.op("#").group(Delimiter::Bracket, attribute)
    }
    /// `#[automatically_derived]`, as the macro crate puts on every trait impl.
    fn automatically_derived(&mut self) -> &mut Self {
        let mut attribute = Out::new();
        attribute.ident("automatically_derived");
        self.op("#").group(Delimiter::Bracket, attribute)
    }
    /// `#[doc = "text"]`.
    fn doc(&mut self, text: &str) -> &mut Self {
        let mut attribute = Out::new();
        attribute.ident("doc").op("=").string(text);
        self.op("#").group(Delimiter::Bracket, attribute)
    }
    fn path(&mut self, segments: &[&str]) -> &mut Self {
        for segment in segments {
            self.op("::").ident(segment);
        }
        self
    }
}

/// The item's name and its body group.
fn name_and_body(input: TokenStream) -> (TokenTree, Group) {
    let mut name = None;
    let mut keyword_seen = false;
    for tree in input {
        match &tree {
            TokenTree::Ident(ident) if name.is_none() => {
                let text = ident.to_string();
                if keyword_seen {
                    name = Some(tree);
                } else if text == "enum" || text == "struct" {
                    keyword_seen = true;
                }
            }
            TokenTree::Group(group) if name.is_some() && group.delimiter() == Delimiter::Brace => {
                return (name.unwrap(), group.clone());
            }
            _ => {}
        }
    }
    panic!("the floor reads only enums and structs with a braced body");
}

fn fmt_signature(out: &mut Out) {
    out.ident("fn").ident("fmt");
    let mut params = Out::new();
    params.op("&").ident("self").op(",").ident("__f").op(":").op("&").ident("mut");
    params.path(&["std", "fmt", "Formatter"]).op("<").lifetime("_").op(">");
    out.group(Delimiter::Parenthesis, params);
    out.op("->").path(&["std", "fmt", "Result"]);
}

#[proc_macro_derive(FloorEnumDisplay)]
pub fn floor_enum_display(input: TokenStream) -> TokenStream {
    let (name, body) = name_and_body(input);
    let mut arms = Out::new();
    let mut expect_variant = true;
    for tree in body.stream() {
        match &tree {
            TokenTree::Ident(ident) if expect_variant => {
                let text = ident.to_string();
                arms.ident("Self").op("::").copy(&tree).op("=>").string(&text).op(",");
                expect_variant = false;
            }
            TokenTree::Punct(punct) if punct.as_char() == ',' => expect_variant = true,
            _ => {}
        }
    }
    let mut out = Out::new();
    // impl Name { pub fn to_str(&self) -> &'static str { match self { arms } } }
    let mut matched = Out::new();
    matched.ident("match").ident("self").group(Delimiter::Brace, arms);
    let mut self_param = Out::new();
    self_param.op("&").ident("self");
    let mut method = Out::new();
    method.doc("The variant's name, exactly as written.");
    method.ident("pub").ident("fn").ident("to_str").group(Delimiter::Parenthesis, self_param);
    method.op("->").op("&").lifetime("static").ident("str").group(Delimiter::Brace, matched);
    out.allow_deprecated().ident("impl").copy(&name).group(Delimiter::Brace, method);
    // impl ::std::fmt::Display for Name { fn fmt(..) -> .. { ::std::write!(f, "{}", self.to_str()) } }
    let mut call = Out::new();
    call.ident("self").op(".").ident("to_str").group(Delimiter::Parenthesis, Out::new());
    let mut args = Out::new();
    args.ident("__f").op(",").string("{}").op(",");
    args.0.extend(call.0);
    let mut fmt_body = Out::new();
    fmt_body.path(&["std", "write"]).op("!").group(Delimiter::Parenthesis, args);
    let mut fmt = Out::new();
    fmt_signature(&mut fmt);
    fmt.group(Delimiter::Brace, fmt_body);
    out.automatically_derived().allow_deprecated().ident("impl").path(&["std", "fmt", "Display"]).ident("for").copy(&name);
    out.group(Delimiter::Brace, fmt);
    out.0.into_iter().collect()
}

#[derive(Default)]
struct Field {
    name: Option<TokenTree>,
    optional: bool,
    debug_fmt: bool,
    indent_nested: bool,
    skip: bool,
    path: bool,
}

fn read_cfg_display(attribute: &Group, field: &mut Field) {
    let mut trees = attribute.stream().into_iter();
    let Some(TokenTree::Ident(path)) = trees.next() else { return };
    if path.to_string() != "cfg_display" {
        return;
    }
    let Some(TokenTree::Group(words)) = trees.next() else { return };
    for word in words.stream() {
        if let TokenTree::Ident(word) = word {
            match word.to_string().as_str() {
                "debug_fmt" => field.debug_fmt = true,
                "indent_nested" => field.indent_nested = true,
                "skip" => field.skip = true,
                "path" => field.path = true,
                _ => panic!("Invalid cfg_display meta"),
            }
        }
    }
}

fn fields(body: Group) -> Vec<Field> {
    let mut fields = Vec::new();
    let mut field = Field::default();
    // 0: before the name, 1: after it, 2: in the type.
    let mut state = 0;
    let mut depth = 0i32;
    for tree in body.stream() {
        match (&tree, state) {
            (TokenTree::Group(group), 0) if group.delimiter() == Delimiter::Bracket => {
                read_cfg_display(group, &mut field);
            }
            (TokenTree::Ident(ident), 0) => {
                if ident.to_string() != "pub" {
                    field.name = Some(tree);
                    state = 1;
                }
            }
            (TokenTree::Punct(_), 1) => state = 2,
            (TokenTree::Ident(ident), 2) if depth == 0 && !field.optional => {
                field.optional = ident.to_string() == "Option";
                depth = -1000; // only the first segment counts
            }
            (TokenTree::Punct(punct), 2) => match punct.as_char() {
                '<' => depth += 1,
                '>' => depth -= 1,
                ',' if depth <= 0 => {
                    fields.push(std::mem::take(&mut field));
                    state = 0;
                    depth = 0;
                }
                _ => {}
            },
            _ => {}
        }
    }
    if state != 0 {
        fields.push(field);
    }
    fields
}

#[proc_macro_derive(FloorConfigDisplay, attributes(cfg_display))]
pub fn floor_config_display(input: TokenStream) -> TokenStream {
    let (name, body) = name_and_body(input);
    let printed: Vec<Field> = fields(body).into_iter().filter(|f| !f.skip).collect();
    let mut statements = Out::new();
    let mut writeln_args = Out::new();
    writeln_args.ident("__f");
    statements.path(&["std", "writeln"]).op("!").group(Delimiter::Parenthesis, writeln_args).op("?").op(";");
    for (i, field) in printed.iter().enumerate() {
        let name = field.name.as_ref().expect("a named field");
        let text = name.to_string();
        let label = format!("  {text}: {}", if field.debug_fmt { "{:?}" } else { "{}" });
        let mut value = Out::new();
        if field.optional {
            let mut inner = Out::new();
            inner.string(&label).op(",").ident("__value");
            if field.path {
                inner.op(".").ident("display").group(Delimiter::Parenthesis, Out::new());
            }
            let mut format = Out::new();
            format.ident("format").op("!").group(Delimiter::Parenthesis, inner);
            let mut closure = Out::new();
            closure.op("|").ident("__value").op("|");
            closure.0.extend(format.0);
            let mut none = Out::new();
            none.op("||").string(&format!("  {text}: <None>")).op(".").ident("into");
            none.group(Delimiter::Parenthesis, Out::new());
            value.ident("self").op(".").copy(name).op(".").ident("as_ref");
            value.group(Delimiter::Parenthesis, Out::new());
            value.op(".").ident("map").group(Delimiter::Parenthesis, closure);
            value.op(".").ident("unwrap_or_else").group(Delimiter::Parenthesis, none);
        } else {
            let mut inner = Out::new();
            inner.string(&label).op(",").ident("self").op(".").copy(name);
            if field.path {
                inner.op(".").ident("display").group(Delimiter::Parenthesis, Out::new());
            }
            value.ident("format").op("!").group(Delimiter::Parenthesis, inner);
        }
        if field.indent_nested {
            let mut replace = Out::new();
            replace.string("\n  ").op(",").string("\n    ");
            value.op(".").ident("replace").group(Delimiter::Parenthesis, replace);
        }
        let mut args = Out::new();
        args.ident("__f").op(",").string("{}").op(",");
        args.0.extend(value.0);
        if i + 1 == printed.len() {
            statements.path(&["std", "write"]).op("!").group(Delimiter::Parenthesis, args);
        } else {
            statements.path(&["std", "writeln"]).op("!").group(Delimiter::Parenthesis, args);
            statements.op("?").op(";");
        }
    }
    let mut fmt = Out::new();
    fmt_signature(&mut fmt);
    fmt.group(Delimiter::Brace, statements);
    let mut out = Out::new();
    out.automatically_derived().allow_deprecated().ident("impl").path(&["std", "fmt", "Display"]).ident("for").copy(&name);
    out.group(Delimiter::Brace, fmt);
    out.0.into_iter().collect()
}
