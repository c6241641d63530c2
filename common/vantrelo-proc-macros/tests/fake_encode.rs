//! FakeEncode and FakeDecode's generated code, compiled against the real
//! bincode 2 and round-tripped with its standard configuration.

use bincode::{Decode, Encode};
use std::fmt::Debug;
use std::marker::PhantomData;
use vantrelo_proc_macros::{FakeDecode, FakeEncode};

/// A cache that must never be saved: it comes back as its default.
#[derive(Debug, PartialEq, FakeEncode, FakeDecode)]
struct Cache {
    hits: u64,
}

impl Default for Cache {
    fn default() -> Self {
        Cache { hits: 7 }
    }
}

#[derive(Debug, PartialEq, Encode, Decode)]
struct Record {
    id: u32,
    cache: Cache,
    name: String,
}

#[derive(Debug, PartialEq, Encode, Decode)]
struct RecordWithoutCache {
    id: u32,
    name: String,
}

#[derive(Debug, Default, PartialEq, FakeEncode, FakeDecode)]
enum Mode {
    #[default]
    Off,
    #[allow(dead_code)]
    On(u8),
}

#[derive(FakeEncode, FakeDecode)]
union Bits {
    word: u32,
    bytes: [u8; 4],
}

impl Default for Bits {
    fn default() -> Self {
        Bits {
            bytes: [1, 2, 3, 4],
        }
    }
}

/// Every kind of parameter: a lifetime, a bounded type parameter with a
/// default, a const parameter, and a where clause.
#[derive(Debug, PartialEq, FakeEncode, FakeDecode)]
struct Window<'a, T: Clone = u8, const N: usize = 4>
where
    T: Default + Debug,
{
    items: [T; N],
    borrowed: PhantomData<&'a T>,
}

impl<'a, T: Clone + Default + Debug, const N: usize> Default for Window<'a, T, N> {
    fn default() -> Self {
        Window {
            items: std::array::from_fn(|_| T::default()),
            borrowed: PhantomData,
        }
    }
}

#[derive(Debug, PartialEq, Encode, Decode)]
struct Frame<'a> {
    seq: u16,
    window: Window<'a, String, 2>,
    plain: Window<'a>,
    mode: Mode,
}

fn encode<T: Encode>(value: &T) -> Vec<u8> {
    bincode::encode_to_vec(value, bincode::config::standard()).unwrap()
}

fn decode<T: Decode<()>>(bytes: &[u8]) -> T {
    let (value, read) = bincode::decode_from_slice(bytes, bincode::config::standard()).unwrap();
    assert_eq!(read, bytes.len());
    value
}

fn borrow_decode<'de, T: bincode::BorrowDecode<'de, ()>>(bytes: &'de [u8]) -> T {
    let (value, read) =
        bincode::borrow_decode_from_slice(bytes, bincode::config::standard()).unwrap();
    assert_eq!(read, bytes.len());
    value
}

#[test]
fn a_fake_field_writes_nothing_and_decodes_as_its_default() {
    let record = Record {
        id: 300,
        cache: Cache { hits: 99 },
        name: "alpha".into(),
    };
    let bytes = encode(&record);
    let without = RecordWithoutCache {
        id: 300,
        name: "alpha".into(),
    };
    assert_eq!(bytes, encode(&without));

    let expected = Record {
        cache: Cache::default(),
        ..record
    };
    assert_eq!(decode::<Record>(&bytes), expected);
    assert_eq!(borrow_decode::<Record>(&bytes), expected);
}

#[test]
fn a_fake_value_alone_is_empty_and_reads_nothing() {
    assert!(encode(&Cache { hits: 1 }).is_empty());
    assert!(encode(&Mode::On(3)).is_empty());
    assert_eq!(decode::<Cache>(&[]), Cache::default());
    assert_eq!(borrow_decode::<Mode>(&[]), Mode::Off);
    assert!(encode(&Bits { word: 5 }).is_empty());
    // SAFETY: every bit pattern is a valid u32.
    assert_eq!(
        unsafe { decode::<Bits>(&[]).word },
        u32::from_ne_bytes([1, 2, 3, 4])
    );
}

#[test]
fn generic_items_round_trip() {
    let frame = Frame {
        seq: 9,
        window: Window {
            items: ["x".into(), "y".into()],
            borrowed: PhantomData,
        },
        plain: Window {
            items: [1, 2, 3, 4],
            borrowed: PhantomData,
        },
        mode: Mode::On(5),
    };
    let bytes = encode(&frame);
    // Only `seq` is written.
    assert_eq!(bytes, encode(&9u16));
    let expected = Frame {
        seq: 9,
        window: Window::default(),
        plain: Window::default(),
        mode: Mode::Off,
    };
    assert_eq!(decode::<Frame>(&bytes), expected);
    assert_eq!(borrow_decode::<Frame>(&bytes), expected);
}

/// A user-defined decoding context reaches the fake impls unchanged.
#[test]
fn any_decode_context_is_accepted() {
    let bytes = encode(&Cache { hits: 1 });
    let (value, _): (Cache, usize) =
        bincode::decode_from_slice_with_context(&bytes, bincode::config::standard(), "ctx")
            .unwrap();
    assert_eq!(value, Cache::default());
}

/// Parameters named like the ones the impls introduce for their methods and
/// traits: `E` beside `encode`'s, `D` beside the decoders', `Context` and
/// `'de` beside the traits'.
#[derive(FakeEncode, FakeDecode)]
struct Clashes<'de, E, D, Context> {
    borrowed: PhantomData<(&'de E, D, Context)>,
}

impl<E, D, Context> Default for Clashes<'_, E, D, Context> {
    fn default() -> Self {
        Clashes {
            borrowed: PhantomData,
        }
    }
}

/// Types named like them: the headers name the item itself.
#[derive(Debug, Default, PartialEq, FakeEncode, FakeDecode)]
struct Context;

#[derive(Debug, Default, PartialEq, FakeEncode, FakeDecode)]
struct D;

#[derive(Debug, Default, PartialEq, FakeEncode, FakeDecode)]
struct E;

#[test]
fn the_items_parameter_and_type_names_do_not_clash() {
    type Value<'a> = Clashes<'a, u8, u16, u32>;
    assert!(encode(&Value::default()).is_empty());
    let _: Value = decode(&[]);
    let _: Value = borrow_decode(&[]);
    assert!(encode(&(Context, D, E)).is_empty());
    assert_eq!(decode::<(Context, D, E)>(&[]), (Context, D, E));
    assert_eq!(borrow_decode::<(Context, D, E)>(&[]), (Context, D, E));
}
