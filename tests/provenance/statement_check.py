#!/usr/bin/env python3
"""The statements KELT writes beside its products, checked from outside.

Runs the real program on the demo installation with the stand-in tools,
with a signing key, and then:
  - checks every statement with standard tools only, for both families, a
    VHDL design's synthesis and a run without a key (no signature) (json, hashlib, base64,
    sqlite3 and python3-cryptography): the canonical payload, the Ed25519
    signature over the DSSE pre-authentication encoding, every product's
    and input's SHA-256, and that every input the run record keeps for the
    step is listed;
  - has `kelt --verify` pass on the untouched project and name the change
    for one input byte, an option, the device, a tool program replaced by
    another of the same name, the product, a tampered statement and a
    wrong key, on a copy of the project each;
  - gives damaged, missing and foreign statements and wants a clear line
    and exit 1 or 2;
  - has a failing run leave an older statement only while its products are
    untouched.

  statement_check.py KELT KELT_DEMO STANDIN_BIN
"""
import base64
import hashlib
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

KELT, DEMO, STANDINS = sys.argv[1:4]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr)


work = tempfile.mkdtemp(prefix="kelt-prov-")
env = dict(os.environ)
# A result cache of this run's own: no step is restored from an earlier run.
env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
for name in ("DISPLAY", "WAYLAND_DISPLAY"):
    env.pop(name, None)
env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
env.pop("KELT_SIGNING_KEY", None)
subprocess.run(["sh", "-c", '"$0" "$1" >"$2"', DEMO,
                os.path.join(work, "demo"), os.path.join(work, "env.sh")],
               env=env, check=True)
# The demo's settings, as a shell that reads them has them.
dumped = subprocess.run(["sh", "-c", '. "$0" && env -0',
                         os.path.join(work, "env.sh")],
                        env=env, capture_output=True, check=True).stdout
env = dict(item.split("=", 1) for item in dumped.decode().split("\0") if "=" in item)
sdir = env["SDIR"].split(":")[0].split(";")[0]
if not os.path.exists(os.path.join(sdir, "runTsim.bat")):
    os.symlink(os.path.join(STANDINS, "runTsim.bat"),
               os.path.join(sdir, "runTsim.bat"))
project = os.path.join(work, "demo", "projects", "demo")


def kelt(*args, environment=None):
    r = subprocess.run([KELT, *args], env=environment or env,
                       capture_output=True, text=True, timeout=300)
    return r.returncode, r.stdout, r.stderr


code, _, err = kelt("--keygen")
key_file = os.path.join(env["XDG_CONFIG_HOME"], "kelt", "signing-key.pem")
if code != 0 or oct(os.stat(key_file).st_mode & 0o777) != "0o600":
    fail("--keygen did not make a private key only its owner reads: " + err)
with open(key_file, "rb") as f:
    key_pem = f.read()
if key_pem.decode() in err:
    fail("--keygen printed the private key")
public = serialization.load_pem_private_key(key_pem, None).public_key()

# The other family, a VHDL design and a run without a key, each on a copy
# of the project as the demo made it.
epld = project + "-epld"
vhdl = project + "-vhdl"
unsigned = project + "-unsigned"
for copy in (epld, vhdl, unsigned):
    shutil.copytree(project, copy, symlinks=True)
for name, old, new in (("KELT.INI", b"family_type=QF1400", b"family_type=QF1700"),
                       ("KELT.INI", b"design_part=Q1408PQ160-5",
                        b"design_part=QFQ1732-7PC44"),
                       ("SKETCHER.INI", b"qf1400", b"qf1700"),
                       ("SKETCHER.INI", b"QF1400", b"QF1700")):
    path = os.path.join(epld, name)
    with open(path, "rb") as f:
        text = f.read()
    with open(path, "wb") as f:
        f.write(text.replace(old, new))

code, _, err = kelt("--update", "--project", project)
if code != 0:
    fail("the update failed: " + err)


def statements(root):
    found = []
    for d, _, files in os.walk(root):
        found += [os.path.join(d, f) for f in files
                  if f.endswith(".intoto.jsonl")]
    return sorted(found)


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def recorded_inputs(project, step):
    """The input paths the run record keeps for the step's good run."""
    db = sqlite3.connect(os.path.join(project, "kelthist.db"))
    table, step_col, text_col = "step_facts", "step", "facts"
    paths = []
    for (text,) in db.execute("SELECT %s FROM %s WHERE %s=?" %
                              (text_col, table, step_col), (step,)):
        if isinstance(text, bytes):
            text = text.decode("latin-1")
        at = 0
        while at < len(text):
            fields = text[at:].split(" ", 6)
            role = fields[0]
            rest = fields[6]
            length, _, rest = rest.partition(":")
            name = rest[:int(length)]
            after = rest[int(length) + 1:]
            vlen, _, after = after.partition(":")
            consumed = len(text[at:]) - len(after) + int(vlen) + 1
            if role == "0":
                paths.append(name)
            at += consumed
    return paths


def check_statements(project, expected_steps, signed):
    """Every statement of the project checked from outside, and by --verify."""
    found = statements(project)
    steps_seen = set()
    for path in found:
        check_statement(project, path, steps_seen, signed)
    for step in expected_steps:
        if step not in steps_seen:
            fail(project + ": no statement of the " + step + " step")


def check_statement(project, path, steps_seen, signed):
    with open(path, "rb") as f:
        raw = f.read()
    if not raw.endswith(b"\r\n") or raw.count(b"\n") != 1:
        fail(path + " is not one line")
    envelope = json.loads(raw)
    if envelope["payloadType"] != "application/vnd.in-toto+json":
        fail(path + ": payload type " + envelope["payloadType"])
    payload = base64.b64decode(envelope["payload"])
    statement = json.loads(payload)
    canonical = json.dumps(statement, sort_keys=True, separators=(",", ":"),
                           ensure_ascii=False).encode()
    if canonical != payload:
        fail(path + ": the payload is not canonical JSON with sorted keys")
    pae = b"DSSEv1 %d %s %d %s" % (len(envelope["payloadType"]),
                                   envelope["payloadType"].encode(),
                                   len(payload), payload)
    if signed and not envelope["signatures"]:
        fail(path + ": not signed though a key is set up")
    if not signed and envelope.get("signatures"):
        fail(path + ": signed though no key is set up: %s" % envelope["signatures"])
    for s in envelope.get("signatures") or []:
        try:
            public.verify(base64.b64decode(s["sig"]), pae)
        except Exception:
            fail(path + ": the signature does not verify with python3-cryptography")
    if statement["_type"] != "https://in-toto.io/Statement/v1" or \
            statement["predicateType"] != "https://slsa.dev/provenance/v1":
        fail(path + ": not an in-toto statement with SLSA provenance")
    for s in statement["subject"]:
        if sha(os.path.join(project, s["name"])) != s["digest"]["sha256"]:
            fail(path + ": subject " + s["name"] + " has another digest")
    definition = statement["predicate"]["buildDefinition"]
    step = definition["externalParameters"]["step"]
    steps_seen.add(step)
    deps = definition["resolvedDependencies"]
    names = {d["name"] for d in deps if d["annotations"]["kind"] == "file"}
    tools = [d for d in deps if d["annotations"]["kind"] == "tool"]
    if not tools or any(len(t["digest"]["sha256"]) != 64 for t in tools):
        fail(path + ": no tool program by digest")
    for d in deps:
        if d["annotations"]["kind"] == "file" and "digest" in d and \
                not d["name"].startswith(("$", "/", "~")):
            if sha(os.path.join(project, d["name"])) != d["digest"]["sha256"]:
                fail(path + ": input " + d["name"] + " has another digest")
    for p in recorded_inputs(project, step):
        rel = os.path.relpath(p, project) if p.startswith(project) else p
        if rel not in names and not any(n.endswith(os.path.basename(p))
                                        for n in names):
            fail(path + ": the run record's input " + p + " is not listed")
    text = payload.decode()
    for private in (os.environ.get("USER") or "\0", os.uname().nodename,
                    project):
        if private and private in text:
            fail(path + ": names the user, host or project path " + private)
    code, _, err = kelt("--verify", path[:-len(".intoto.jsonl")])
    if code != 0:
        fail("--verify of an untouched " + step + " product: %d %s" % (code, err))


if len(statements(project)) < 3:
    fail("expected statements of the netlist, the implementation and the "
         "timing data, found %s" % statements(project))
check_statements(project, ("funcsim", "implement", "timesim"), True)

# The EPLD family (its netlister's report is the timing step's) and a VHDL
# design, whose synthesis makes the netlist the implementation reads.
code, _, err = kelt("--update", "--project", epld)
if code != 0:
    fail("the EPLD update failed: " + err)
check_statements(epld, ("implement", "timesim"), True)
if not os.path.exists(os.path.join(epld, "COUNTER.prg.intoto.jsonl")):
    fail("no statement beside the EPLD's COUNTER.prg")
code, _, err = kelt("--update", "--project", vhdl, "--design", "DECODER.VHD")
if code != 0:
    fail("the VHDL update failed: " + err)
check_statements(vhdl, ("synth", "implement", "timesim"), True)
synthesis = os.path.join(vhdl, "wir", "DECODER.1.intoto.jsonl")
if os.path.exists(synthesis):
    with open(synthesis, "rb") as f:
        st = json.loads(base64.b64decode(json.loads(f.read())["payload"]))
    if "DECODER.VHD" not in {d["name"] for d in
                             st["predicate"]["buildDefinition"]["resolvedDependencies"]}:
        fail("the synthesis statement does not list DECODER.VHD")
else:
    fail("no statement beside the synthesis netlist wir/DECODER.1")

# Without a key: an envelope with no signature, which --verify still takes.
keyless = dict(env)
keyless["XDG_CONFIG_HOME"] = os.path.join(work, "no-config")
# Run, not restored from the result cache the signed project filled.
code, _, err = kelt("--update", "--no-cache", "--project", unsigned,
                    environment=keyless)
if code != 0:
    fail("the update without a key failed: " + err)
check_statements(unsigned, ("funcsim", "implement", "timesim"), False)
for path in statements(unsigned):
    with open(path, "rb") as f:
        if json.loads(f.read()).get("signatures") not in ([], None):
            fail(path + ": an envelope without a key carries a signature")

product = os.path.join(project, "COUNTER.bit")


def copy_project(tag):
    copy = os.path.join(work, "copy-" + tag)
    shutil.copytree(project, copy, symlinks=True)
    return copy


def replace_tool(tag):
    tools = os.path.join(work, "tools-" + tag)
    os.makedirs(tools)
    fake = os.path.join(tools, "qbuild")
    shutil.copy(os.path.join(STANDINS, "qbuild"), fake)
    with open(fake, "ab") as f:
        f.write(b"\0another build")
    e = dict(env)
    e["PATH"] = tools + ":" + env["PATH"]
    return e


def tamper(copy):
    statement_file = os.path.join(copy, "COUNTER.bit.intoto.jsonl")
    envelope = json.loads(open(statement_file, "rb").read())
    st = json.loads(base64.b64decode(envelope["payload"]))
    st["predicate"]["runDetails"]["metadata"]["finishedOn"] = "2000-01-01T00:00:00Z"
    envelope["payload"] = base64.b64encode(
        json.dumps(st, sort_keys=True, separators=(",", ":")).encode()).decode()
    open(statement_file, "w").write(json.dumps(envelope))


def other_key():
    other = os.path.join(work, "other.pub.pem")
    open(other, "wb").write(Ed25519PrivateKey.generate().public_key().public_bytes(
        serialization.Encoding.PEM,
        serialization.PublicFormat.SubjectPublicKeyInfo))
    return ["--key", other]


def edit_ini(copy, old, new):
    ini = os.path.join(copy, "KELT.INI")
    text = open(ini, "rb").read()
    if old.encode() in text:
        text = text.replace(old.encode(), new.encode())
    else:
        text = text.replace(b"[settings]\r\n", b"[settings]\r\n" + new.encode() + b"\r\n")
    open(ini, "wb").write(text)


def append(path, data=b"x"):
    with open(path, "ab") as f:
        f.write(data)


# The input byte changed is one the implementation's statement lists in the
# project (with its tools observed, what they read; else the sheets).
with open(product + ".intoto.jsonl", "rb") as f:
    listed = json.loads(base64.b64decode(json.loads(f.read())["payload"]))
changed_input = next(
    d["name"] for d in listed["predicate"]["buildDefinition"]["resolvedDependencies"]
    if d["annotations"]["kind"] == "file" and "digest" in d
    and not d["name"].startswith(("$", "/", "~")))

# name: (what to do to the copy, extra arguments, environment, exit, words)
changes = [
    ("one input byte", lambda c: append(os.path.join(c, changed_input)),
     [], None, 1, changed_input + " changed since COUNTER.bit was made (sha256"),
    ("an option", lambda c: edit_ini(c, "kept_Placement=2", "kept_Placement=3"),
     [], None, 1, "since COUNTER.bit was made"),
    ("the device", lambda c: edit_ini(c, "design_part=Q1408PQ160-5",
                                      "design_part=Q1408PG120-5"),
     [], None, 1, "the device changed since COUNTER.bit was made"),
    ("a tool replaced", lambda c: None, [], "tool", 1,
     "the tool program qbuild changed since COUNTER.bit was made"),
    ("the product", lambda c: append(os.path.join(c, "COUNTER.bit")),
     [], None, 1, "COUNTER.bit does not match its statement"),
    ("a tampered statement", tamper, [], None, 1, "signature does not verify"),
    ("a wrong key", lambda c: None, "other-key", None, 1,
     "signature does not verify"),
    ("a damaged statement",
     lambda c: open(os.path.join(c, "COUNTER.bit.intoto.jsonl"), "w").write("{\"payload\": 12"),
     [], None, 1, "COUNTER.bit.intoto.jsonl is damaged"),
    ("a foreign statement",
     lambda c: open(os.path.join(c, "COUNTER.bit.intoto.jsonl"), "w").write("{\"a\": 1}\n"),
     [], None, 2, "is no statement of KELT's"),
    ("a missing statement",
     lambda c: os.remove(os.path.join(c, "COUNTER.bit.intoto.jsonl")),
     [], None, 2, "no statement of what made COUNTER.bit"),
]
for tag, (name, change, extra, environment, want, words) in enumerate(changes):
    copy = copy_project(str(tag))
    change(copy)
    args = other_key() if extra == "other-key" else extra
    e = replace_tool(str(tag)) if environment == "tool" else env
    code, _, err = kelt("--verify", os.path.join(copy, "COUNTER.bit"), *args,
                        environment=e)
    if code != want or words not in err:
        fail("%s: --verify said (exit %d): %s" % (name, code, err.strip()[-400:]))
    if "Traceback" in err or code < 0:
        fail(name + ": the check crashed")

# --verify --rebuild: the check, then the statement's step rebuilt in a
# scratch copy; the deterministic stand-ins give "reproducible", a make tool
# that writes the time names the product and where it first differs, and a
# failed check rebuilds nothing.
scratch = os.path.join(work, "scratch")
os.makedirs(scratch)
rebuilding = dict(env)
rebuilding["TMPDIR"] = scratch
code, out, err = kelt("--verify", product, "--rebuild", environment=rebuilding)
if code != 0 or out != "reproducible\n" or "implement" not in err:
    fail("--verify --rebuild of an untouched product (exit %d): %s %s" %
         (code, out, err))
stamped = dict(rebuilding)
stamped["KELT_STANDIN_QBUILD_STAMP"] = "time"
code, out, err = kelt("--verify", product, "--rebuild", environment=stamped)
if code != 1 or not out.startswith("not reproducible\n  COUNTER.bit differs at byte "):
    fail("--verify --rebuild with a stamping tool (exit %d): %s %s" %
         (code, out, err))
if os.listdir(scratch):
    fail("--verify --rebuild left its scratch copy: %s" % os.listdir(scratch))
copy = copy_project("rebuild")
append(os.path.join(copy, changed_input))
code, out, err = kelt("--verify", os.path.join(copy, "COUNTER.bit"), "--rebuild",
                      environment=rebuilding)
if code != 1 or "reproducible" in out or "rebuilding" in err or \
        "changed since COUNTER.bit was made" not in err:
    fail("--verify --rebuild after a failed check (exit %d): %s %s" %
         (code, out, err))

# --provenance shows the chain up to the sources; --json the statement.
code, out, err = kelt("--provenance", os.path.join(project, "COUNTER.log"))
if code != 0 or "COUNTER.bit was made by the implement step" not in out or \
        "SCH/COUNTER.1" not in out:
    fail("--provenance does not show the chain to the sheets: " + out + err)
code, out, _ = kelt("--provenance", product, "--json")
if code != 0 or json.loads(out)["subject"] == []:
    fail("--provenance --json does not print the statement")

# A failing run leaves the statement while the products are untouched,
# and takes it away once they are not.
failing = dict(env)
failing["KELT_STANDIN_QBUILD_FAIL"] = "1"
statement_file = product + ".intoto.jsonl"
before = open(statement_file, "rb").read()
code, _, _ = kelt("--run", "implement", "--no-cache", "--project", project,
                   environment=failing)
if code != 1:
    fail("the failing implementation did not fail (%d)" % code)
if not os.path.exists(statement_file) or open(statement_file, "rb").read() != before:
    fail("a failed run with untouched products changed the statement")
append(product, b"changed by hand")
kelt("--run", "implement", "--no-cache", "--project", project,
     environment=failing)
if os.path.exists(statement_file):
    fail("a failed run left a statement whose product changed")

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d failure(s)" % len(failures), file=sys.stderr)
    sys.exit(1)
print("statements checked with standard tools")
