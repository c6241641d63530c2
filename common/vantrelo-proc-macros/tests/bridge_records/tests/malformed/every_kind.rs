// One use per kind of malformed record; each must fail as a core bug.
use vantrelo_bridge_records::malformed;

malformed!(unknown_record);
malformed!(unknown_delimiter);
malformed!(close_without_open);
malformed!(close_with_another_delimiter);
malformed!(unclosed_group);
malformed!(copy_of_a_missing_tree);
malformed!(copy_of_a_group_close { x });
malformed!(copy_after_the_last x);
malformed!(text_out_of_range);
malformed!(text_splitting_a_character);
malformed!(text_not_utf8);
malformed!(punct_not_a_punct);
malformed!(punct_not_a_character);
malformed!(unknown_literal_kind);
malformed!(integer_not_decimal);
malformed!(integer_above_u128);
malformed!(usize_above_usize_max);
malformed!(source_literal_of_two_tokens);
malformed!(source_text_unbalanced);

fn main() {}
