//! PartialClone's generated code, compiled and run.

use std::fmt::Debug;
use vantrelo_common::frontend::PartialClone;

#[derive(Debug, PartialEq, PartialClone)]
struct Nested(Vec<u8>, #[partial_clone(default)] Vec<u16>, String);

#[derive(Debug, PartialEq, PartialClone)]
struct UnnamedFields(
    Vec<u8>,
    #[partial_clone(default)] Vec<u16>,
    #[partial_clone(partial)] Nested,
);

#[test]
fn the_documented_example_clones_defaults_and_recurses() {
    let value = UnnamedFields(
        vec![7, 8, 9],
        vec![10, 11, 12],
        Nested(vec![1, 2, 3], vec![4, 5, 6], "hello".into()),
    );
    assert_eq!(
        value.partial_clone(),
        UnnamedFields(
            vec![7, 8, 9],
            vec![],
            Nested(vec![1, 2, 3], vec![], "hello".into())
        )
    );
}

/// Not `Clone`: a field of this type compiles only in `partial` or
/// `default` mode, which shows the derive picks the mode's trait.
#[derive(Debug, PartialEq, Default)]
struct Handle(u32);

impl PartialClone for Handle {
    fn partial_clone(&self) -> Self {
        Handle(self.0 + 1000)
    }
}

#[derive(Debug, PartialEq, PartialClone)]
#[repr(u8)]
enum Shape {
    Unit,
    Discriminated = 7,
    EmptyTuple(),
    EmptyNamed {},
    Tuple(
        String,
        #[partial_clone(default)] Handle,
        #[partial_clone(partial)] Handle,
    ),
    Named {
        /// A doc comment is not a mode.
        label: String,
        #[partial_clone(default)]
        cache: Vec<u8>,
        #[partial_clone(partial)]
        handle: Handle,
        #[partial_clone(partial)]
        nested: Option<Box<Nested>>,
    },
}

#[derive(Debug, PartialEq, PartialClone)]
struct Named {
    r#type: String,
    #[partial_clone(default)]
    #[partial_clone(this later attribute is never read)]
    handle: Handle,
    #[partial_clone(partial)]
    children: Vec<Handle>,
}

#[derive(Debug, PartialEq, PartialClone)]
struct Unit;

#[derive(Debug, PartialEq, PartialClone)]
struct EmptyTuple();

#[derive(Debug, PartialEq, PartialClone)]
struct EmptyNamed {}

fn partial_clones_to<T: PartialClone + PartialEq + Debug>(value: T, expected: T) {
    assert_eq!(value.partial_clone(), expected);
}

#[test]
fn every_variant_and_struct_shape() {
    partial_clones_to(Shape::Unit, Shape::Unit);
    partial_clones_to(Shape::Discriminated, Shape::Discriminated);
    partial_clones_to(Shape::EmptyTuple(), Shape::EmptyTuple());
    partial_clones_to(Shape::EmptyNamed {}, Shape::EmptyNamed {});
    partial_clones_to(
        Shape::Tuple("t".into(), Handle(1), Handle(2)),
        Shape::Tuple("t".into(), Handle(0), Handle(1002)),
    );
    partial_clones_to(
        Shape::Named {
            label: "n".into(),
            cache: vec![1, 2],
            handle: Handle(3),
            nested: Some(Box::new(Nested(vec![1], vec![2], "x".into()))),
        },
        Shape::Named {
            label: "n".into(),
            cache: vec![],
            handle: Handle(1003),
            nested: Some(Box::new(Nested(vec![1], vec![], "x".into()))),
        },
    );
    partial_clones_to(
        Named {
            r#type: "a".into(),
            handle: Handle(5),
            children: vec![Handle(1), Handle(2)],
        },
        Named {
            r#type: "a".into(),
            handle: Handle(0),
            children: vec![Handle(1001), Handle(1002)],
        },
    );
    partial_clones_to(Unit, Unit);
    partial_clones_to(EmptyTuple(), EmptyTuple());
    partial_clones_to(EmptyNamed {}, EmptyNamed {});
}

/// Every type parameter gets the `PartialClone` bound, whether a field uses
/// it or not; `T: Clone` is the struct's own, for the cloned field. The
/// lifetime, the const parameter, the defaults and the where clause pass
/// through.
#[derive(Debug, PartialEq, PartialClone)]
struct Generic<'a, T: Clone = Cheap, U: ?Sized = Cheap, const N: usize = 2>
where
    T: Debug,
{
    label: &'a U,
    cloned: [T; N],
    #[partial_clone(partial)]
    partial: Option<T>,
    #[partial_clone(default)]
    defaulted: Vec<T>,
}

#[derive(Debug, Clone, PartialEq, Default)]
struct Cheap(u8);

impl PartialClone for Cheap {
    fn partial_clone(&self) -> Self {
        Cheap(self.0 * 2)
    }
}

#[test]
fn a_generic_struct_keeps_its_parameters() {
    let label = Cheap(9);
    let value: Generic = Generic {
        label: &label,
        cloned: [Cheap(1), Cheap(2)],
        partial: Some(Cheap(3)),
        defaulted: vec![Cheap(4)],
    };
    let copy = value.partial_clone();
    assert!(std::ptr::eq(copy.label, &label));
    assert_eq!(copy.cloned, [Cheap(1), Cheap(2)]);
    assert_eq!(copy.partial, Some(Cheap(6)));
    assert_eq!(copy.defaulted, vec![]);
}
