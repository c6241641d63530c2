//! `PartialClone`'s output beside unit structs and constants named like the
//! bindings its arms might introduce: a variant's field names and
//! positional names. A binding `a` written where a unit struct or constant
//! `a` is in scope is a pattern matching it. Each name is written once as a
//! unit struct and once as a constant, in two modules that expand the same
//! uses.

#![allow(non_camel_case_types, non_upper_case_globals, dead_code)]

macro_rules! every_shape {
    () => {
        use vantrelo_common::frontend::PartialClone;

        #[derive(Debug, PartialEq, PartialClone)]
        pub enum Job {
            Idle,
            Running(String, #[partial_clone(default)] u32, Vec<u8>),
            Waiting {
                a: String,
                #[partial_clone(default)]
                b: u32,
                c: Vec<u8>,
            },
        }

        #[derive(Debug, PartialEq, PartialClone)]
        pub struct Named {
            pub a: String,
        }

        #[derive(Debug, PartialEq, PartialClone)]
        pub struct Unnamed(pub String);
    };
}

mod unit_structs {
    pub struct a;
    pub struct c;
    pub struct t0;
    pub struct t2;
    every_shape!();
}

mod constants {
    pub const a: u8 = 0;
    pub const c: u8 = 0;
    pub const t0: u8 = 0;
    pub const t2: u8 = 0;
    every_shape!();
}

macro_rules! check_every_shape {
    ($module:ident) => {{
        use vantrelo_common::frontend::PartialClone;
        use $module::{Job, Named, Unnamed};
        assert_eq!(Job::Idle.partial_clone(), Job::Idle);
        assert_eq!(
            Job::Running("x".into(), 3, vec![1]).partial_clone(),
            Job::Running("x".into(), 0, vec![1])
        );
        assert_eq!(
            Job::Waiting {
                a: "y".into(),
                b: 4,
                c: vec![2]
            }
            .partial_clone(),
            Job::Waiting {
                a: "y".into(),
                b: 0,
                c: vec![2]
            }
        );
        let named = Named { a: "z".into() };
        assert_eq!(named.partial_clone(), named);
        let unnamed = Unnamed("w".into());
        assert_eq!(unnamed.partial_clone(), unnamed);
    }};
}

#[test]
fn the_arms_work_beside_unit_structs_and_constants_named_like_bindings() {
    check_every_shape!(unit_structs);
    check_every_shape!(constants);
}
