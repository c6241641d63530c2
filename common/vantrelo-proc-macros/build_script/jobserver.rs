//! Runs the compiles within the jobs cargo gave: the build script holds one
//! job itself, and takes one more from cargo's jobserver for each compile it
//! runs beside the first, handing each on to the next compile or giving it
//! back as soon as a compile ends. Without a usable jobserver the compiles
//! run one after another.

use crate::find;
use std::fs::{self, File, OpenOptions};
use std::io::{Read, Write};
use std::mem::ManuallyDrop;
use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
use std::process::{Child, Command, ExitStatus};
use std::thread;
use std::time::Duration;

/// `O_NONBLOCK` of the host, where it is known.
const O_NONBLOCK: Option<i32> = if cfg!(any(target_os = "linux", target_os = "android")) {
    if cfg!(any(target_arch = "mips", target_arch = "mips64")) {
        Some(0x80)
    } else if cfg!(any(target_arch = "sparc", target_arch = "sparc64")) {
        Some(0x4000)
    } else if cfg!(any(
        target_arch = "x86",
        target_arch = "x86_64",
        target_arch = "arm",
        target_arch = "aarch64",
        target_arch = "riscv32",
        target_arch = "riscv64",
        target_arch = "powerpc",
        target_arch = "powerpc64",
        target_arch = "s390x",
        target_arch = "loongarch64"
    )) {
        Some(0o4000)
    } else {
        None
    }
} else if cfg!(any(
    target_os = "macos",
    target_os = "ios",
    target_os = "freebsd",
    target_os = "openbsd",
    target_os = "netbsd",
    target_os = "dragonfly"
)) {
    Some(0x4)
} else {
    None
};

/// How often the script looks for an ended compile or a free token.
const POLL: Duration = Duration::from_millis(5);

/// Cargo's jobserver: a pipe (or a named fifo) holding one byte per free
/// job; a job is taken by reading a byte and given back by writing it. The
/// script reads through a file description of its own, without blocking,
/// so that it never waits on the pipe while a compile that ends could hand
/// its job on. Like the commands and children, never dropped (see
/// `crate::command`).
struct Jobserver {
    read: ManuallyDrop<File>,
    write: ManuallyDrop<File>,
}

impl Jobserver {
    /// The jobserver named in `CARGO_MAKEFLAGS`: `--jobserver-auth=fifo:PATH`,
    /// or inherited descriptors `R,W`, opened again through `/proc` (Linux
    /// only: elsewhere `/dev/fd` shares the description, whose blocking mode
    /// is cargo's).
    ///
    /// Only a pipe or a fifo is a jobserver: descriptors that are not open,
    /// or that name any other file (a make that closed its jobserver and
    /// opened something else under the numbers), are left alone, neither
    /// read nor written.
    fn from_env() -> Option<Jobserver> {
        let nonblocking = O_NONBLOCK?;
        let mut words = Vec::new();
        let flags = crate::var("CARGO_MAKEFLAGS").unwrap_or("");
        let _ = crate::shell_words::split(flags, true, &mut words);
        // The value of the last word that names it (cargo writes two
        // spellings).
        let mut auth = "";
        for &word in &words {
            let bytes = word.as_bytes();
            for &prefix in &["--jobserver-auth=", "--jobserver-fds="] {
                if bytes.starts_with(prefix.as_bytes()) {
                    auth = &word[prefix.len()..word.len()];
                }
            }
        }
        let (read, write) = if auth.as_bytes().starts_with(b"fifo:") {
            (&auth[5..auth.len()], &auth[5..auth.len()])
        } else if cfg!(any(target_os = "linux", target_os = "android")) {
            // Two descriptors: numbers, with a comma between.
            let comma = find(auth.as_bytes(), b",", 0)?;
            let (read, write) = (&auth[0..comma], &auth[comma + 1..auth.len()]);
            if read.parse::<u32>().is_err() || write.parse::<u32>().is_err() {
                return None;
            }
            (
                crate::concat(&["/proc/self/fd/", read]),
                crate::concat(&["/proc/self/fd/", write]),
            )
        } else {
            return None;
        };
        if !is_fifo(read) || !is_fifo(write) {
            return None;
        }
        let mut options = OpenOptions::new();
        let read = open(options.read(true).custom_flags(nonblocking), read)?;
        let write = open(OpenOptions::new().write(true), write)?;
        Some(Jobserver { read, write })
    }
}

/// The file at `path`, opened with `options`. `Err(_e)`, not `Err(_)`: the
/// error is moved out, so that no `File` is ever dropped here either.
fn open(options: &OpenOptions, path: &str) -> Option<ManuallyDrop<File>> {
    match options.open(path) {
        Ok(file) => Some(ManuallyDrop::new(file)),
        Err(_e) => None,
    }
}

/// Whether `path` is a pipe or a fifo. For `/proc/self/fd/N` the kernel
/// answers for the open file behind descriptor N, as `fstat` on it does.
fn is_fifo(path: &str) -> bool {
    match fs::metadata(path) {
        Ok(metadata) => metadata.file_type().is_fifo(),
        Err(_) => false,
    }
}

/// A command's state, and in the end its outcome.
pub enum Slot {
    Waiting(ManuallyDrop<Command>),
    /// On the script's own job (`None`) or on a token from cargo.
    Running(ManuallyDrop<Child>, Option<u8>),
    Ended(ExitStatus),
    /// It did not start (or could not be waited for): why.
    Failed(&'static str),
}

/// Runs every waiting command, leaving each one's outcome in its slot;
/// a command not started because an earlier one failed stays waiting.
/// Every token taken is given back before it returns.
pub fn run_all(slots: &mut [Slot]) {
    let jobserver = Jobserver::from_env();
    // The script's own job runs the first command; a command that ends
    // hands its job to the next, and a job nobody takes is given back.
    let mut job = Some(None);
    loop {
        let mut next = None;
        let mut running = 0;
        let mut stopped = false;
        for j in 0..slots.len() {
            let i = slots.len() - 1 - j;
            match slots[i] {
                Slot::Waiting(_) => next = Some(i),
                Slot::Running(..) => running += 1,
                Slot::Ended(status) => stopped |= !status.success(),
                Slot::Failed(_) => stopped = true,
            }
        }
        if stopped {
            next = None;
        }
        if let (Some(i), Some(token)) = (next, job) {
            job = None;
            let Slot::Waiting(command) = &mut slots[i] else {
                continue;
            };
            slots[i] = match command.spawn() {
                Ok(child) => Slot::Running(ManuallyDrop::new(child), token),
                Err(e) => {
                    job = Some(token);
                    Slot::Failed(crate::shown(&e))
                }
            };
            continue;
        }
        if let (Some(Some(byte)), Some(jobserver)) = (job.take(), &jobserver) {
            let _ = (&*jobserver.write).write(&[byte]);
        }
        if running == 0 {
            return;
        }
        if next.is_some() {
            if let Some(jobserver) = &jobserver {
                let mut byte = [0];
                if let Ok(1) = (&*jobserver.read).read(&mut byte) {
                    job = Some(Some(byte[0]));
                    continue;
                }
            }
        }
        // Nothing else can happen until a compile ends or a token comes:
        // look again in a moment.
        for i in 0..slots.len() {
            let Slot::Running(child, token) = &mut slots[i] else {
                continue;
            };
            let token = *token;
            slots[i] = match child.try_wait() {
                Ok(None) => continue,
                Ok(Some(status)) => Slot::Ended(status),
                Err(e) => Slot::Failed(crate::shown(&e)),
            };
            job = Some(token);
            break;
        }
        if job.is_none() {
            thread::sleep(POLL);
        }
    }
}
