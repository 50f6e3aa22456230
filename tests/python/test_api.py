# The module as a Python user meets it: what it takes, what it gives back,
# how it fails, its threads and the GIL, its conditions, its documentation.
import ast
import math
import os
import pathlib
import pickle
import signal
import subprocess
import threading
import time

import numpy as np
import pandas as pd
import pytest

import velorn
from conftest import random_bases, run_calc

PRIMERS = ["AGCTTGCATGCCTGCAGGTC", "ACGTACGTACGT", "GGGGAAAACCCCAAAAGGGG", "ATATATATATGC"]


def test_version_is_the_programs():
    _, out, _ = run_calc(["--version"])
    assert out.strip() == f"velorn-calc {velorn.__version__}"


# Every kind of iterable a user has at hand gives the list a list gives.
ITERABLES = {
    "list": list,
    "tuple": tuple,
    "generator": lambda seqs: (s for s in seqs),
    "pandas Series": pd.Series,
    "pandas Series with an index": lambda seqs: pd.Series(seqs, index=range(10, 10 + len(seqs))),
    "numpy str array": np.array,
    "numpy object array": lambda seqs: np.array(seqs, dtype=object),
    "numpy bytes array": lambda seqs: np.array([s.encode() for s in seqs]),
    "dict keys": lambda seqs: dict.fromkeys(seqs).keys(),
}


@pytest.mark.parametrize("kind", ITERABLES)
@pytest.mark.parametrize("function", ["tm", "tm_range", "duplex", "hairpin", "oligo"])
def test_iterables_of_each_kind(kind, function):
    call = getattr(velorn, function)
    expected = [repr(call(s)) for s in PRIMERS]
    assert [repr(r) for r in call(ITERABLES[kind](PRIMERS))] == expected


@pytest.mark.parametrize("kind", ITERABLES)
def test_check_and_dimer_take_each_kind(kind):
    assert velorn.check(ITERABLES[kind](PRIMERS)) == velorn.check(PRIMERS)
    pairs = [repr(velorn.dimer(a, b)) for a, b in zip(PRIMERS, reversed(PRIMERS))]
    firsts = ITERABLES[kind](PRIMERS)
    assert [repr(d) for d in velorn.dimer(firsts, list(reversed(PRIMERS)))] == pairs


def test_one_sequence_gives_one_result_many_a_list():
    assert isinstance(velorn.tm("ACGTACGT"), float)
    assert isinstance(velorn.tm(np.str_("ACGTACGT")), float)
    assert isinstance(velorn.tm(b"ACGTACGT"), float)
    assert isinstance(velorn.tm(["ACGTACGT"]), list)
    assert velorn.tm([]) == []
    assert velorn.hairpin("AAAAAAAA") is None
    assert isinstance(velorn.hairpin("GGGGAAAACCCCAAAAGGGG"), velorn.Structure)
    assert velorn.check("ACGTACGT")["len"] == 8
    assert velorn.check([]) == {c: [] for c in velorn.check(["ACGT"])}
    assert velorn.dimer([], "ACGT") == []
    assert isinstance(velorn.oligo("ACGT"), velorn.Oligo)
    assert isinstance(velorn.tm_range("ACGTNACGT"), tuple) and velorn.tm_range([]) == []
    assert velorn.tm("ACGTNACGT") is None and velorn.duplex("ACGTNACGT") is None
    assert velorn.tm(["ACGTNACGT", "ACGTACGT"])[0] is None


def test_dimer_pairs_one_sequence_with_many():
    many = PRIMERS * 3
    expected = [repr(velorn.dimer("ACGTACGTAC", s, mode="end1")) for s in many]
    assert [repr(d) for d in velorn.dimer("ACGTACGTAC", many, mode="end1")] == expected
    expected = [repr(velorn.dimer(s, "ACGTACGTAC")) for s in many]
    assert [repr(d) for d in velorn.dimer(many, "ACGTACGTAC")] == expected
    with pytest.raises(ValueError, match="seq1 has 4 sequences and seq2 3"):
        velorn.dimer(PRIMERS, PRIMERS[:3])


def test_structure_attributes():
    s = velorn.hairpin("GGGGAAAACCCCAAAAGGGG")
    assert math.isclose(s.dg, s.dh - (37 + 273.15) * s.ds / 1000, abs_tol=1e-9)
    assert s.pairs and all(i < j for i, j in s.pairs)
    assert len(s.drawing) == 4 and len({len(line) for line in s.drawing}) == 1
    assert str(s).startswith("5'-") and "Structure(" in repr(s)


def test_structure_positions_span_the_pairs(rng):
    for seq in [random_bases(rng, 20, 60) for _ in range(200)]:
        h = velorn.hairpin(seq)
        if h is not None:
            paired = [b for pair in h.pairs for b in pair]
            assert (h.start1, h.end1, h.start2, h.end2) == (min(paired), max(paired), 0, 0), seq
    primer = "ACGTTGCAAGCTTGCA"
    template = "G" * 400 + "TGCAAGCTTGCAACGT" + "A" * 30
    # The planted site, from either side; anchored at the primer's 3' end too.
    for first, second, mode in ((primer, template, "any"), (template, primer, "any"),
                                (primer, template, "end1"), (template, primer, "end2")):
        d = velorn.dimer(first, second, mode=mode)
        on_template = (d.start2, d.end2) if first is primer else (d.start1, d.end1)
        on_primer = (d.start1, d.end1) if first is primer else (d.start2, d.end2)
        assert 401 <= on_template[0] <= on_template[1] <= 416, (mode, on_template)
        assert 1 <= on_primer[0] <= on_primer[1] <= 16, (mode, on_primer)
    assert velorn.hairpin("AAAAAAAAAA") is None
    weak = velorn.dimer("GAAGGTGAAGGTCGGAGTC", "GAAGGTGAAGGTCGGAGTC")
    assert weak.tm < 0 and not weak.forms


# --- Errors -------------------------------------------------------------------


# tm and check read degenerate primers; hairpin and dimer plain bases only.
NOT_A_BASE = {
    "tm": "not a base (A, C, G, T, U or an IUPAC ambiguity letter)",
    "duplex": "not a base (A, C, G, T, U or an IUPAC ambiguity letter)",
    "check": "not a base (A, C, G, T, U or an IUPAC ambiguity letter)",
    "hairpin": "not a base (A, C, G, T or U)",
}


@pytest.mark.parametrize("function", ["tm", "duplex", "hairpin", "check"])
def test_a_bad_base_names_the_index_and_the_position(function):
    call = getattr(velorn, function)
    seqs = PRIMERS + ["ACGTACGTAC", "ACG TXA"]
    with pytest.raises(velorn.SequenceError) as raised:
        call(seqs)
    assert (raised.value.index, raised.value.position) == (5, 6)
    assert str(raised.value) == "index 5: 'X' at position 6 is " + NOT_A_BASE[function]
    with pytest.raises(ValueError) as one:
        call("ACG TXA")
    assert (one.value.index, one.value.position) == (None, 6)
    assert str(one.value) == "'X' at position 6 is " + NOT_A_BASE[function]


def test_positions_count_characters_as_python_does():
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.tm("ACé\u2014GT")
    assert raised.value.position == 3
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.tm("ACG\u2014T")
    assert raised.value.position == 4


@pytest.mark.parametrize("threads", [1, 3, None])
def test_the_first_bad_sequence_is_named_whatever_the_threads(threads):
    seqs = ["ACGTACGTACGTACGTACGT"] * 200_000
    for bad in (150_000, 7_001, 199_999):
        seqs[bad] = "ACGTX"
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.tm(seqs, threads=threads)
    assert raised.value.index == 7_001


def test_too_long_and_too_short():
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.hairpin(["ACGT", "AC GT" + "A" * 60])
    assert (raised.value.index, raised.value.position) == (1, 62)  # the 61st base
    assert "64 bases: hairpins and dimers are computed for at most 60" in str(raised.value)
    with pytest.raises(velorn.SequenceError, match="a duplex needs at least 2 bases, this has 1"):
        velorn.tm("A")
    # A dimer pairs a primer with a template of up to 10,000 bases, not two long ones.
    assert [repr(s) for s in velorn.dimer("ACGT", ["ACGT", "A" * 61])] == [
        repr(velorn.dimer("ACGT", "ACGT")), "None"]
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.dimer("ACGT", ["ACGT", "A" * 10001])
    assert str(raised.value).startswith("seq2 at index 1: 10001 bases")
    assert raised.value.position == 10001
    with pytest.raises(velorn.SequenceError) as raised:
        velorn.dimer(["ACGT", "C" * 61], ["ACGT", "A" * 61])
    assert str(raised.value) == ("seq1, seq2 at index 1: 61 and 61 bases: a dimer pairs a "
                                 "sequence of at most 60 bases with one of up to 10,000")


# Each outside velorn-calc's range for its option, named by keyword; no
# cations at all is in range but unusable.
UNUSABLE = [
    ({"mv": -1}, "^mv: -1 mM is outside 0 to 5000 mM$"),
    ({"dv": -0.5}, "^dv: -0.5 mM is outside 0 to 1000 mM$"),
    ({"dna": 0}, "^dna: 0 nM is outside 0.001 to 1000000 nM$"),
    ({"temp": -300}, "^temp: -300 degrees C is outside 0 to 100 degrees C$"),
    ({"mv": 0, "dv": 0}, "cations"),
]


@pytest.mark.parametrize("function,keywords,message", [
    (function, keywords, message)
    for function in ("tm", "duplex", "hairpin", "check")
    for keywords, message in UNUSABLE
    if not (function == "tm" and "temp" in keywords)  # tm has no temperature
])
def test_unusable_conditions(function, keywords, message):
    with pytest.raises(ValueError, match=message):
        getattr(velorn, function)(["ACGTACGT"], **keywords)
    with pytest.raises(ValueError, match=message):
        velorn.Conditions(**keywords)


def test_unusable_arguments():
    with pytest.raises(TypeError, match="index 1: a sequence is a str, not int"):
        velorn.tm(["ACGT", 7])
    with pytest.raises(TypeError, match="expected a str or an iterable of str, not int"):
        velorn.tm(7)
    with pytest.raises(TypeError, match="not float"):  # a missing value in a pandas column
        velorn.check(pd.Series(["ACGT", None, "ACGT"]).astype(object).fillna(float("nan")))
    with pytest.raises(ValueError, match="threads must be at least 1"):
        velorn.tm(["ACGT"], threads=0)
    with pytest.raises(ValueError,
                       match="table 'nearest' is not santalucia, santalucia2004 or breslauer"):
        velorn.tm("ACGT", table="nearest")
    with pytest.raises(ValueError, match="salt_correction 'x'"):
        velorn.tm("ACGT", salt_correction="x")
    with pytest.raises(ValueError, match="mode 'end3' is not any, end1 or end2"):
        velorn.dimer("ACGT", "ACGT", mode="end3")
    for function in (velorn.hairpin, lambda seq, **k: velorn.dimer(seq, seq, **k)):
        with pytest.raises(ValueError, match="rank 'energy' is not tm or dg"):
            function("ACGT", rank="energy")
    for anneal in (-300, 1000.5, float("nan")):
        with pytest.raises(ValueError, match="^anneal: .* degrees C is outside -273.15 to 1000"):
            velorn.check("ACGTACGT", anneal=anneal)
    for salt in (0, -1, float("nan"), float("inf")):
        with pytest.raises(ValueError, match="Bad salt concentration!"):
            velorn.oligo("ACGT", salt_mm=salt)
    with pytest.raises(ValueError, match="Bad primer concentration!"):
        velorn.oligo(["ACGT"], primer_nm=0)
    with pytest.raises(ValueError, match="names has 1 names for 2 sequences"):
        velorn.check(["ACGT", "ACGT"], names=["a"])


# --- Threads and the GIL --------------------------------------------------------


def test_threads_give_the_same_results(rng):
    short = [random_bases(rng, 2, 40) for _ in range(50_000)]
    assert velorn.tm(short, threads=1) == velorn.tm(short) == velorn.tm(short, threads=5)
    degenerate = [random_bases(rng, 2, 40, "ACGTACGTACGTACGTN") for _ in range(3000)]
    assert velorn.tm_range(degenerate, threads=1) == velorn.tm_range(degenerate, threads=4)
    assert velorn.tm(degenerate, threads=1) == velorn.tm(degenerate, threads=4)
    structures = [random_bases(rng, 2, 60) for _ in range(600)]
    assert velorn.check(structures, threads=1) == velorn.check(structures)
    assert [repr(h) for h in velorn.hairpin(structures, threads=1)] == [
        repr(h) for h in velorn.hairpin(structures, threads=3)]
    one = velorn.oligo(short[:5000], threads=1)
    assert [repr(o) + o.melt_range for o in one] == [
        repr(o) + o.melt_range for o in velorn.oligo(short[:5000])]


@pytest.mark.parametrize("function", ["check", "hairpin", "dimer", "tm"])
def test_the_gil_is_released_during_a_long_call(rng, function):
    long = [random_bases(rng, 50, 60) for _ in range(1500)]
    calls = {
        "check": lambda: velorn.check(long, threads=1),
        "hairpin": lambda: velorn.hairpin(long * 3, threads=1),
        "dimer": lambda: velorn.dimer(long, list(reversed(long)), threads=1),
        "tm": lambda: velorn.tm(long * 1500, threads=1),
    }
    ticks = 0
    stop = threading.Event()

    def count():
        nonlocal ticks
        while not stop.is_set():
            ticks += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        # The counter's pace when nothing else wants the GIL.
        before, started = ticks, time.perf_counter()
        time.sleep(0.2)
        free_pace = (ticks - before) / (time.perf_counter() - started)
        before, started = ticks, time.perf_counter()
        calls[function]()
        took = time.perf_counter() - started
        pace = (ticks - before) / took
    finally:
        stop.set()
        counter.join()
    # With the GIL held the counter would move only in the call's first and
    # last moments (the interpreter's switch interval, 5 ms).
    assert took > 0.2
    assert pace > 0.1 * free_pace, (pace, free_pace)


class Interrupted(Exception):
    pass


# A tm over many sequences on every core is over before the signal comes.
@pytest.mark.parametrize("function,threads", [
    ("check", 1), ("check", None), ("dimer", 1), ("dimer", None), ("tm", 1)])
def test_ctrl_c_stops_a_long_call(rng, function, threads):
    if function == "tm":
        many = [random_bases(rng, 25, 25) for _ in range(1000)] * 8000
    else:
        many = [random_bases(rng, 50, 60) for _ in range(1000)] * 100
    calls = {
        "check": lambda: velorn.check(many, threads=threads),
        "dimer": lambda: velorn.dimer(many, many, threads=threads),
        "tm": lambda: velorn.tm(many, threads=threads),
    }

    def interrupted(signum, frame):
        raise Interrupted()

    # A real SIGINT, as Ctrl-C or a notebook's interrupt sends it, 0.3 s in.
    previous = signal.signal(signal.SIGINT, interrupted)
    try:
        started = time.perf_counter()
        killer = subprocess.Popen(["sh", "-c", f"sleep 0.3; kill -INT {os.getpid()}"])
        with pytest.raises(Interrupted):
            calls[function]()
        took = time.perf_counter() - started
    finally:
        try:
            killer.wait()
        except Interrupted:
            pass
        signal.signal(signal.SIGINT, previous)
    # The whole call takes seconds to tens of seconds; it stops within moments.
    assert took < 1.5


# --- Conditions -------------------------------------------------------------------


def test_conditions_are_built_once_and_passed():
    c = velorn.Conditions(mv=20, dv=0, dntp=0, dna=250, temp=55)
    assert (c.mv, c.dv, c.dntp, c.dna, c.dmso, c.dmso_factor, c.formamide, c.temp) == (
        20, 0, 0, 250, 0, 0.6, 0, 55)
    assert velorn.tm(PRIMERS, conditions=c) == velorn.tm(PRIMERS, mv=20, dv=0, dntp=0, dna=250)
    assert velorn.check(PRIMERS, conditions=c) == velorn.check(
        PRIMERS, mv=20, dv=0, dntp=0, dna=250, temp=55)
    # Keywords given beside conditions= replace its values.
    assert velorn.tm(PRIMERS, conditions=c, mv=50) == velorn.tm(PRIMERS, dv=0, dntp=0, dna=250)
    assert velorn.Conditions() == velorn.Conditions(mv=50, dv=1.5, dntp=0.6, dna=50, temp=37)
    assert c.replace(temp=37) == velorn.Conditions(mv=20, dv=0, dntp=0, dna=250)
    assert c != velorn.Conditions() and hash(c) == hash(velorn.Conditions(**{
        k: getattr(c, k) for k in ("mv", "dv", "dntp", "dna", "dmso", "dmso_factor", "formamide", "temp")}))
    assert pickle.loads(pickle.dumps(c)) == c
    assert eval(repr(c), {"Conditions": velorn.Conditions}) == c
    with pytest.raises(AttributeError):
        c.mv = 10
    with pytest.raises(TypeError):
        velorn.Conditions(50)  # keywords only: no guessing which value is which


def test_check_columns_make_a_dataframe():
    frame = pd.DataFrame(velorn.check(PRIMERS, names=["a", "b", "c", "d"]))
    assert list(frame.columns) == ["name", "seq", "len", "gc", "tm", "hairpin_dg", "hairpin_tm",
                                   "self_any_dg", "self_any_tm", "self_end_dg", "self_end_tm",
                                   "tm_min", "tm_max", "end_stability", "ext260",
                                   "nmol_per_od", "ug_per_od"]
    assert list(frame["name"]) == ["a", "b", "c", "d"]
    assert frame["tm"].dtype == np.float64 and frame["len"].dtype == np.int64
    # No hairpin forms in the last primer: NaN in the frame.
    assert math.isnan(frame["hairpin_dg"][3]) and not math.isnan(frame["hairpin_dg"][2])
    one = velorn.check("ACGTACGT", names="x")
    assert one["name"] == "x" and pd.DataFrame([one]).shape == (1, 17)
    # A degenerate primer: NaN but for its Tm range; bound only with anneal.
    mixed = pd.DataFrame(velorn.check(["ACGTNACGTACGT", "ACGTACGTACGT"], anneal=55))
    assert list(mixed.columns)[-4:] == ["bound", "ext260", "nmol_per_od", "ug_per_od"]
    assert mixed["bound"].dtype == np.float64 and mixed["ext260"].dtype == np.float64
    assert math.isnan(mixed["tm"][0]) and math.isnan(mixed["bound"][0])
    assert math.isnan(mixed["ext260"][0]) and math.isnan(mixed["ug_per_od"][0])
    assert mixed["tm_min"][0] < mixed["tm_max"][0] and not math.isnan(mixed["bound"][1])


# --- Documentation -----------------------------------------------------------------


@pytest.mark.parametrize("function,needles", [
    ("tm", ["mM, 0 to 5000 (default 50)", "nM, 0.001 to 1000000 (default 50)", "degrees C",
            "santalucia2004", "threads", "SequenceError", "index", "tm_range", "IUPAC"]),
    ("tm_range", ["tm_min", "4^10", "too degenerate"]),
    ("hairpin", ["temp: temperature of dG, degrees C, 0 to 100 (default 37)", "None",
                 "rank: 'tm'", "'dg'"]),
    ("dimer", ["mode: 'any'", "end1", "10,000", "start2", "rank"]),
    ("check", ["pandas.DataFrame", "self_end_tm", "kcal/mol", "end_stability", "bound",
               "ext260", "nmol_per_od", "ug_per_od", "Cantor",
               "anneal", "below 0 C", "santalucia2004"]),
    ("oligo", ["salt_mm: salt concentration, mM (default 50)", "nM (default 250)"]),
    ("format_fixed", ["half away from zero"]),
    ("design", ["Boulder-IO", "persist", "PRIMER_ERROR", "template", "threads"]),
])
def test_docstrings_give_units_and_defaults(function, needles):
    text = getattr(velorn, function).__doc__
    for needle in needles:
        assert needle in text, needle


def test_stubs_name_everything_the_module_has():
    stubs = pathlib.Path(velorn.__file__).with_name("velorn.pyi")
    tree = ast.parse(stubs.read_text())
    named = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    public = {name for name in dir(velorn) if not name.startswith("_")}
    assert public <= named, public - named
    # Keyword names in the stubs are the module's own.
    for node in tree.body:
        if isinstance(node, ast.FunctionDef) and hasattr(velorn, node.name):
            doc = getattr(velorn, node.name).__doc__
            for arg in node.args.kwonlyargs:
                assert f"{arg.arg}" in doc, (node.name, arg.arg)


def test_format_fixed_is_the_commands_rounding():
    # Halves of the exact binary value go away from zero; no "-0.00".
    assert velorn.format_fixed(0.125) == "0.13" and f"{0.125:.2f}" == "0.12"
    assert velorn.format_fixed(-0.001) == "0.00"
    assert velorn.format_fixed(2.5, 0) == "3" and velorn.format_fixed(1.05, 1) == "1.1"
    with pytest.raises(ValueError):
        velorn.format_fixed(1.0, -1)


def test_the_readme_example_runs(tmp_path, monkeypatch):
    readme = (pathlib.Path(__file__).resolve().parents[2] / "README.md").read_text()
    example = readme.split("```python\n", 1)[1].split("```", 1)[0]
    (tmp_path / "primers.csv").write_text(
        "name,seq\n" + "".join(f"p{i},{s}\n" for i, s in enumerate(PRIMERS)))
    monkeypatch.chdir(tmp_path)
    scope = {}
    exec(compile(example, "README.md", "exec"), scope)
    assert list(scope["table"]["name"]) == [f"p{i}" for i in range(len(PRIMERS))]
