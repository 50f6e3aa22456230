# The examples that run velorn-calc on an existing engine (Dask distributed,
# GNU parallel) give, byte for byte, what one velorn-calc run gives.
import os
import pathlib
import random
import shutil
import subprocess
import sys

import pytest

from conftest import VELORN_CALC, random_bases, run_calc

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
sys.path.insert(0, str(EXAMPLES))
import dask_design  # noqa: E402


def lines_input(rng, count, shortest=2, longest=60):
    return "".join(random_bases(rng, shortest, longest) + "\n" for _ in range(count))


def fasta_input(rng, count):
    # Records over several lines, CR LF line ends in some, a blank line here and there.
    text = []
    for i in range(count):
        end = "\r\n" if i % 3 == 0 else "\n"
        seq = random_bases(rng, 10, 60)
        text.append(f">primer {i} of {count}{end}{seq[:25]}{end}{seq[25:]}{end}")
        if i % 7 == 0:
            text.append("\n")
    return "".join(text)


def dimer_input(rng, count):
    return "".join(f"{random_bases(rng, 5, 40)}\t{random_bases(rng, 5, 40)}\n" for _ in range(count))


# (id, command and options, input maker)
CASES = [
    ("check-tsv-lines", ["check"], lambda rng: lines_input(rng, 2500)),
    ("check-json-fasta", ["check", "--format", "json"], lambda rng: fasta_input(rng, 900)),
    ("tm-csv-lines", ["tm", "--format=csv", "--mv", "20"], lambda rng: lines_input(rng, 4000, 2, 90)),
    ("hairpin-tsv-fasta", ["hairpin", "--temp", "50"], lambda rng: fasta_input(rng, 700)),
    ("dimer-json-lines", ["dimer", "--mode", "end1", "--format", "json"], lambda rng: dimer_input(rng, 800)),
    ("check-empty-input", ["check"], lambda rng: ""),
]
CASE_IDS = [c[0] for c in CASES]


def has_design():
    _, out, _ = run_calc(["--help"])
    return any(line.split()[:1] == ["design"] for line in out.splitlines())


@pytest.mark.parametrize("kind,data", [
    ("lines", b"ACGT\nGGCC\r\n\nTTTT\nAAAA"),
    ("fasta", b">a\nACGT\nAC\n>b\r\nGG\r\n\n>c\nTT\n"),
    ("boulder", b"SEQUENCE_ID=a\nSEQUENCE_TEMPLATE=ACGT\n=\nSEQUENCE_ID=b\n=\nSEQUENCE_ID=c\n=\n"),
])
@pytest.mark.parametrize("per_piece", [1, 2, 100])
def test_pieces_cut_between_records_and_join_to_the_input(kind, data, per_piece):
    pieces = dask_design.split_records(data, kind, per_piece)
    assert b"".join(pieces) == data
    records = {"lines": lambda p: p.count(b"\n") + (not p.endswith(b"\n")),
               "fasta": lambda p: p.count(b">"),
               "boulder": lambda p: p.count(b"\n=\n") + p.startswith(b"=\n")}[kind]
    assert all(records(p) == per_piece for p in pieces[:-1])
    if kind == "fasta":
        assert all(p.startswith(b">") for p in pieces)


@pytest.fixture(scope="module")
def cluster_client():
    distributed = pytest.importorskip("distributed", reason="python3-distributed is not installed")
    # Worker processes import the example to run its pieces.
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(EXAMPLES)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
    cluster = distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    client = distributed.Client(cluster)
    yield client
    client.close()
    cluster.close()


@pytest.mark.parametrize("name,args,make_input", CASES, ids=CASE_IDS)
def test_dask_run_equals_one_run(rng, cluster_client, name, args, make_input):
    data = make_input(rng).encode("cp1252")
    _, expected, _ = run_calc(args, data.decode("cp1252"))
    kind = dask_design.input_kind(args[0], data)
    assert data == b"" or len(dask_design.split_records(data, kind, 97)) > 4  # several pieces
    joined, status = dask_design.run(cluster_client, VELORN_CALC, args[0],
                                     args[1:] + ["--threads", "1"], data, per_piece=97)
    assert (joined.decode("cp1252"), status) == (expected, 0)


def test_dask_design_when_the_command_exists(cluster_client):
    if not has_design():
        pytest.skip("this velorn-calc has no design command yet")
    rng = random.Random(7)
    records = "".join(f"SEQUENCE_ID=t{i}\nSEQUENCE_TEMPLATE={random_bases(rng, 300, 400)}\n=\n"
                      for i in range(40))
    _, expected, _ = run_calc(["design"], records)
    joined, status = dask_design.run(cluster_client, VELORN_CALC, "design", [], records.encode(), 7)
    assert (joined.decode("cp1252"), status) == (expected, 0)


# A stand-in with design's contract for Boulder-IO, to hold the cutting and
# joining of persisting settings to one run's: each record echoed, then the
# PRIMER_* tags in force (they persist, SEQUENCE_* tags do not), then '=';
# a template with an X gets PRIMER_ERROR and the status 1, the run goes on.
BOULDER_STAND_IN = r"""#!/usr/bin/python3
import sys
state, status, out = {}, 0, []
for record in sys.stdin.read().split("=\n"):
    if not record:
        continue
    lines = record.splitlines()
    for line in lines:
        tag, _, value = line.partition("=")
        if tag.startswith("PRIMER_"):
            state[tag] = value
    out += lines + ["IN_FORCE=" + ";".join(f"{k}:{v}" for k, v in sorted(state.items()))]
    if any(line.startswith("SEQUENCE_TEMPLATE=") and "X" in line for line in lines):
        out.append("PRIMER_ERROR=not a base")
        status = 1
    out.append("=")
sys.stdout.write("".join(line + "\n" for line in out))
sys.exit(status)
"""


@pytest.mark.parametrize("per_piece", [1, 3, 10])
def test_dask_design_pieces_see_the_settings_in_force(rng, cluster_client, tmp_path, per_piece):
    stand_in = tmp_path / "design"
    stand_in.write_text(BOULDER_STAND_IN)
    stand_in.chmod(0o755)
    records = []
    for i in range(23):
        tags = [f"SEQUENCE_ID=t{i}", f"SEQUENCE_TEMPLATE={random_bases(rng, 20, 40)}"]
        if i % 5 == 0:
            tags.insert(0, f"PRIMER_OPT_SIZE={18 + i}")
        if i == 7:
            tags += ["PRIMER_PRODUCT_SIZE_RANGE=100-200", "SEQUENCE_TEMPLATE=ACGXT"]
        records.append("".join(t + "\n" for t in tags) + "=\n")
    data = "".join(records).encode()
    one = subprocess.run([str(stand_in), "design"], input=data, capture_output=True)
    assert one.returncode == 1
    joined, status = dask_design.run(cluster_client, str(stand_in), "design", [], data, per_piece)
    assert (joined, status) == (one.stdout, 1)


def test_dask_script_end_to_end(rng, tmp_path):
    pytest.importorskip("distributed", reason="python3-distributed is not installed")
    data = lines_input(rng, 1500)
    (tmp_path / "in.txt").write_text(data)
    _, expected, _ = run_calc(["check", "--format", "csv"], data)
    done = subprocess.run(
        [sys.executable, str(EXAMPLES / "dask_design.py"), "--workers", "4", "--records", "200",
         "--velorn-calc", VELORN_CALC, "--input", str(tmp_path / "in.txt"),
         "check", "--format", "csv", "--threads", "1"],
        capture_output=True, check=False)
    assert done.returncode == 0, done.stderr.decode()
    assert done.stdout.decode() == expected


def test_dask_script_reports_the_failing_piece(rng, tmp_path):
    pytest.importorskip("distributed", reason="python3-distributed is not installed")
    lines = [random_bases(rng, 10, 30) for _ in range(300)]
    lines[250] = "ACGTXXACGT"
    done = subprocess.run(
        [sys.executable, str(EXAMPLES / "dask_design.py"), "--workers", "2", "--records", "100",
         "--velorn-calc", VELORN_CALC, "check"],
        input="".join(line + "\n" for line in lines).encode(), capture_output=True, check=False)
    assert done.returncode == 1 and done.stdout == b""
    assert "records 201 to 300: velorn-calc: line 51: 'X' at position 5" in done.stderr.decode()


PARALLEL_CASES = [c for c in CASES if "json" not in c[0]]


@pytest.mark.parametrize("name,args,make_input", PARALLEL_CASES, ids=[c[0] for c in PARALLEL_CASES])
def test_gnu_parallel_recipe_equals_one_run(rng, name, args, make_input):
    if shutil.which("parallel") is None:
        pytest.skip("GNU parallel is not installed (Debian package parallel)")
    data = make_input(rng)
    _, expected, _ = run_calc(args, data)
    fasta = ["--fasta"] if data.startswith(">") else []
    done = subprocess.run(
        [str(EXAMPLES / "parallel_velorn.sh"), *fasta, *args],
        input=data.encode("cp1252"), capture_output=True, check=False,
        env={**os.environ, "VELORN_CALC": VELORN_CALC, "VELORN_BLOCK": "4k"})
    assert done.returncode == 0, done.stderr.decode()
    assert done.stdout.decode("cp1252") == expected


def test_gnu_parallel_recipe_reports_a_failure(rng):
    if shutil.which("parallel") is None:
        pytest.skip("GNU parallel is not installed (Debian package parallel)")
    lines = [random_bases(rng, 10, 30) for _ in range(600)]
    lines[10] = "ACGTXACGT"
    done = subprocess.run(
        [str(EXAMPLES / "parallel_velorn.sh"), "check"],
        input="".join(line + "\n" for line in lines).encode(), capture_output=True, check=False,
        env={**os.environ, "VELORN_CALC": VELORN_CALC, "VELORN_BLOCK": "2k"})
    assert done.returncode == 1
    assert "velorn-calc: line 11: 'X' at position 5 is not a base" in done.stderr.decode()
