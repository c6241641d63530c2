//! Runs the compiles within the jobs cargo gave: the build script holds one
//! job itself, and takes one more from cargo's jobserver for each compile it
//! runs beside the first, handing each on to the next compile or giving it
//! back as soon as a compile ends. Without a usable jobserver the compiles
//! run one after another.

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
/// its job on.
struct Jobserver {
    read: File,
    write: File,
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
        let mut words = crate::list();
        let flags = crate::var("CARGO_MAKEFLAGS").unwrap_or("");
        let _ = crate::shell_words::split(flags, true, &mut words);
        // The value of the last word that names it (cargo writes two
        // spellings).
        let mut auth = "";
        for word in words.iter() {
            for &prefix in &["--jobserver-auth=", "--jobserver-fds="] {
                if let Some(value) = word.strip_prefix(prefix) {
                    auth = value;
                }
            }
        }
        let (read, write) = if let Some(path) = auth.strip_prefix("fifo:") {
            (path, path)
        } else if cfg!(any(target_os = "linux", target_os = "android")) {
            // Two descriptors: numbers, with a comma between.
            let mut comma = 0;
            while comma < auth.len() && auth.as_bytes()[comma] != b',' {
                comma += 1;
            }
            if comma == auth.len() {
                return None;
            }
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
        let read = OpenOptions::new()
            .read(true)
            .custom_flags(nonblocking)
            .open(read)
            .ok()?;
        let write = OpenOptions::new().write(true).open(write).ok()?;
        Some(Jobserver { read, write })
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

/// A job a compile runs on: the script's own, or a token taken from cargo
/// (the byte read, which is written back).
#[derive(Clone, Copy)]
pub enum Job {
    Own,
    Token(u8),
}

/// A command's state, and in the end its outcome.
pub enum Slot {
    Waiting(ManuallyDrop<Command>),
    Running(Child, Job),
    Ended(ExitStatus),
    /// It did not start (or could not be waited for): why.
    Failed(&'static str),
}

/// Runs every waiting command, leaving each one's outcome in its slot;
/// a command not started because an earlier one failed stays waiting.
/// Every token taken is given back before it returns.
pub fn run_all(slots: &mut [Slot]) {
    let jobserver = Jobserver::from_env();
    // The job in hand, which no compile runs on yet. The script's own job
    // runs the first command; a command that ends hands its job to the
    // next, and a token nobody takes is given back.
    let mut free = Some(Job::Own);
    loop {
        // The first waiting command, unless one has failed.
        let mut next = None;
        let mut running = 0;
        let mut stopped = false;
        for j in 0..slots.len() {
            let i = slots.len() - 1 - j;
            match &slots[i] {
                Slot::Waiting(_) => next = Some(i),
                Slot::Running(..) => running += 1,
                Slot::Ended(status) => stopped |= !status.success(),
                Slot::Failed(_) => stopped = true,
            }
        }
        if stopped {
            next = None;
        }
        if let (Some(i), Some(job)) = (next, free) {
            free = None;
            let Slot::Waiting(command) = &mut slots[i] else {
                continue;
            };
            slots[i] = match command.spawn() {
                Ok(child) => Slot::Running(child, job),
                Err(e) => {
                    free = Some(job);
                    Slot::Failed(crate::shown(&e))
                }
            };
            continue;
        }
        // No command takes the job in hand: a token goes back to cargo.
        if let (Some(Job::Token(byte)), Some(jobserver)) = (free.take(), &jobserver) {
            let _ = (&jobserver.write).write(&[byte]);
        }
        if running == 0 {
            return;
        }
        if next.is_some() {
            if let Some(jobserver) = &jobserver {
                let mut byte = [0];
                if let Ok(1) = (&jobserver.read).read(&mut byte) {
                    free = Some(Job::Token(byte[0]));
                    continue;
                }
            }
        }
        // Nothing else can happen until a compile ends or a token comes:
        // look again in a moment.
        for i in 0..slots.len() {
            let slot = &mut slots[i];
            let Slot::Running(child, job) = slot else {
                continue;
            };
            let job = *job;
            *slot = match child.try_wait() {
                Ok(None) => continue,
                Ok(Some(status)) => Slot::Ended(status),
                Err(e) => Slot::Failed(crate::shown(&e)),
            };
            free = Some(job);
            break;
        }
        if free.is_none() {
            thread::sleep(POLL);
        }
    }
}
