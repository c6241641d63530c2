//! Only here to pin strum in the lock file.
