//! Copying values that hold state a copy should not carry.

/// Makes a new value from `self`, copying some of its state and leaving the
/// rest at its default: a cache, a connection or a counter that a copy
/// should start afresh.
///
/// Usually derived. With `#[derive(PartialClone)]` every field is copied by
/// [`Clone`], unless it is marked `#[partial_clone(partial)]` (copied by its
/// own `PartialClone`) or `#[partial_clone(default)]` (replaced by its
/// [`Default`] value). It can also be written by hand:
///
/// ```
/// use vantrelo_common::frontend::PartialClone;
///
/// struct Counter {
///     name: String,
///     hits: u64,
/// }
///
/// impl PartialClone for Counter {
///     fn partial_clone(&self) -> Self {
///         Counter { name: self.name.clone(), hits: 0 }
///     }
/// }
///
/// let counter = Counter { name: "requests".into(), hits: 12 };
/// let fresh = counter.partial_clone();
/// assert_eq!((fresh.name.as_str(), fresh.hits), ("requests", 0));
/// ```
///
/// `Option`, `Box` and `Vec` of a `PartialClone` type are `PartialClone`
/// too, element by element, so such fields can be marked
/// `#[partial_clone(partial)]`.
pub trait PartialClone {
    /// A new value with the state that a copy keeps, and defaults elsewhere.
    fn partial_clone(&self) -> Self;
}

pub use vantrelo_proc_macros::PartialClone;

impl<T: PartialClone> PartialClone for Option<T> {
    fn partial_clone(&self) -> Self {
        self.as_ref().map(T::partial_clone)
    }
}

impl<T: PartialClone> PartialClone for Box<T> {
    fn partial_clone(&self) -> Self {
        Box::new(T::partial_clone(self))
    }
}

impl<T: PartialClone> PartialClone for Vec<T> {
    fn partial_clone(&self) -> Self {
        self.iter().map(T::partial_clone).collect()
    }
}
