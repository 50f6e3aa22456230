# The module gives velorn-calc's figures to the last printed digit: the same
# inputs through both, the module's numbers written with format_fixed as the
# command writes them, on a table of cases and on thousands of random ones.
import json

import pytest

import velorn
from conftest import calc_rows, random_bases, run_calc

fixed = velorn.format_fixed

# (name, module keywords, the same as velorn-calc options)
CONDITIONS = [
    ("defaults", {}, []),
    ("no-magnesium", {"mv": 20, "dv": 0, "dntp": 0, "dna": 250}, ["--mv", "20", "--dv", "0", "--dntp", "0", "--dna", "250"]),
    ("additives", {"dv": 3, "dntp": 0.8, "dmso": 5, "dmso_factor": 0.5, "formamide": 0.5},
     ["--dv", "3", "--dntp", "0.8", "--dmso", "5", "--dmso-factor", "0.5", "--formamide", "0.5"]),
    ("warm-and-salty", {"mv": 200.5, "dna": 1000, "temp": 60}, ["--mv", "200.5", "--dna", "1000", "--temp", "60"]),
]
CONDITION_IDS = [c[0] for c in CONDITIONS]

# Sequences that show one thing each, before the random ones.
TM_CASES = [
    "AGCTTGCATGCCTGCAGGTC",  # the command's documented row
    "GC",  # shortest duplex
    "acgtacgtacgt",  # lower case
    "ACGUACGUACGU",  # U read as T
    "AC GT\tAC GT",  # blanks dropped
    "GCGCGCGC",  # self-complementary: the whole strand concentration
    "AAAAAAAAAAAAAAAAAAAA",  # no G or C
    "GATTACA" * 30,  # long, past any structure limit
]

STRUCTURE_CASES = [
    "GGGGAAAACCCCAAAAGGGG",  # a hairpin
    "GGGGGGAAAACCCCCC",  # stem and tetraloop
    "ACGTACGT",  # self-complementary
    "A",  # one base
    "AAAAAAAAAA",  # nothing pairs
    "CGCGAATTCGCG" * 5,  # sixty bases, the longest
]


def hairpin_like(rng):
    """A random sequence, often with a stem that folds back on itself."""
    if rng.random() < 0.5:
        return random_bases(rng, 1, 60)
    stem = random_bases(rng, 3, 12)
    loop = random_bases(rng, 3, 8)
    back = stem[::-1].translate(str.maketrans("ACGT", "TGCA"))
    return (random_bases(rng, 0, 10) + stem + loop + back + random_bases(rng, 0, 10))[:60]


@pytest.mark.parametrize("table", ["santalucia", "breslauer"])
@pytest.mark.parametrize("correction", ["santalucia", "schildkraut", "owczarzy"])
@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_duplex_equals_tm_command(rng, name, keywords, options, table, correction):
    seqs = TM_CASES + [random_bases(rng, 2, 80, "ACGTacgu") for _ in range(600)]
    rows = calc_rows(["tm", *options, "--table", table, "--salt-correction", correction], seqs)
    tms = velorn.tm(seqs, table=table, salt_correction=correction,
                    **{k: v for k, v in keywords.items() if k != "temp"})
    duplexes = velorn.duplex(seqs, table=table, salt_correction=correction, **keywords)
    for seq, row, tm, duplex in zip(seqs, rows, tms, duplexes):
        assert (fixed(tm), fixed(duplex.tm)) == (row["tm"], row["tm"]), seq
        assert (fixed(duplex.dh), fixed(duplex.ds), fixed(duplex.dg)) == (
            row["dh"], row["ds"], row["dg"]), seq
        assert velorn.tm(seq, table=table, salt_correction=correction,
                         **{k: v for k, v in keywords.items() if k != "temp"}) == tm


def structure_fields(structure):
    if structure is None:
        return ("", "", "")
    return (fixed(structure.dg), fixed(structure.tm), str(structure))


@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_hairpin_equals_hairpin_command(rng, name, keywords, options):
    seqs = STRUCTURE_CASES + [hairpin_like(rng) for _ in range(1500)]
    rows = calc_rows(["hairpin", *options], seqs)
    found = 0
    for seq, row, structure in zip(seqs, rows, velorn.hairpin(seqs, **keywords)):
        assert structure_fields(structure) == (row["dg"], row["tm"], row["structure"]), seq
        found += structure is not None
    assert found > 300  # the random set does fold


def test_structure_drawing_equals_json_lines(rng):
    seqs = STRUCTURE_CASES + [hairpin_like(rng) for _ in range(200)]
    _, out, _ = run_calc(["hairpin", "--format", "json"], "".join(s + "\n" for s in seqs))
    for row, structure in zip(json.loads(out), velorn.hairpin(seqs)):
        assert (structure.drawing if structure else []) == (row["structure"] or []), row["seq"]


@pytest.mark.parametrize("mode", ["any", "end1", "end2"])
@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_dimer_equals_dimer_command(rng, name, keywords, options, mode):
    firsts = [s for s in STRUCTURE_CASES] + [random_bases(rng, 1, 60) for _ in range(700)]
    seconds = list(reversed(STRUCTURE_CASES)) + [
        f if rng.random() < 0.3 else random_bases(rng, 1, 60) for f in firsts[len(STRUCTURE_CASES):]
    ]
    rows = calc_rows(["dimer", *options, "--mode", mode], [f"{a}\t{b}" for a, b in zip(firsts, seconds)])
    dimers = velorn.dimer(firsts, seconds, mode=mode, **keywords)
    for a, b, row, structure in zip(firsts, seconds, rows, dimers):
        assert structure_fields(structure) == (row["dg"], row["tm"], row["structure"]), (a, b)
    # One call per pair gives the same.
    for a, b, structure in list(zip(firsts, seconds, dimers))[:50]:
        assert structure_fields(velorn.dimer(a, b, mode=mode, **keywords)) == structure_fields(structure)


CHECK_FLOATS = ["gc", "tm", "hairpin_dg", "hairpin_tm", "self_any_dg", "self_any_tm",
                "self_end_dg", "self_end_tm"]


@pytest.mark.parametrize("name,keywords,options", CONDITIONS, ids=CONDITION_IDS)
def test_check_equals_check_command(rng, name, keywords, options):
    seqs = [s for s in STRUCTURE_CASES if len(s) > 1] + TM_CASES[:-1] + [
        hairpin_like(rng) if rng.random() < 0.5 else random_bases(rng, 2, 60) for _ in range(1500)
    ]
    seqs = [s for s in seqs if len(s.replace(" ", "").replace("\t", "")) >= 2]
    rows = calc_rows(["check", *options], seqs)
    table = velorn.check(seqs, **keywords)
    assert list(table) == ["seq", "len"] + CHECK_FLOATS
    for i, row in enumerate(rows):
        assert table["seq"][i] == row["seq"]
        assert str(table["len"][i]) == row["len"]
        for column in CHECK_FLOATS:
            value = table[column][i]
            assert ("" if value is None else fixed(value)) == row[column], (seqs[i], column)


# Typed text as the Oligo page takes it: IUPAC letters in either case, U,
# blanks, parenthesised groups and bytes the page drops.
OLIGO_CASES = [
    "AGCTTGCATGCCTGCAGGTC",
    "ACGTNACGT",
    "(AG)CCTTTAGGG",
    "xyz",
    "",
    "   ",
    "A",
    "nnnnnnnnnnnnnnnnnnnn",
    "ACG(T)(ACGT)()GG",
]


@pytest.mark.parametrize("salt,primer", [(50, 250), (12.5, 1000), (1000, 0.5)])
def test_oligo_equals_oligo_command(rng, salt, primer):
    seqs = OLIGO_CASES + [random_bases(rng, 0, 40, "ACGTACGTacgtMRWSYKVHDBNu ()X-") for _ in range(2000)]
    options = ["oligo", "--salt", repr(float(salt)), "--primer", repr(float(primer))]
    plain = calc_rows(options, seqs)
    ranged = calc_rows(options + ["--range"], seqs)
    for seq, row, ranged_row, o in zip(seqs, plain, ranged, velorn.oligo(seqs, salt, primer)):
        assert (o.seq_iupac, o.rev, fixed(o.mw, 2), str(o.mec), str(o.len), fixed(o.gc, 1),
                str(o.gcgchecksum), o.melt) == (
            row["seq_iupac"], row["rev"], row["mw"], row["mec"], row["len"], row["gc"],
            row["gcgchecksum"], row["melt"]), seq
        assert o.melt_range == ranged_row["melt"], seq
        if o.tm is not None:
            assert fixed(o.tm) == o.melt
        if o.tm_range is not None:
            low, high = o.tm_range
            assert o.melt_range in (f"{fixed(low)} - {fixed(high)}", fixed(low))


# Inputs velorn-calc refuses, with the reason the module gives as well.
BAD_INPUTS = [
    ("tm", "ACGNT"),
    ("tm", "ACGXT"),
    ("tm", "A"),
    ("check", "A" * 61),
    ("check", "A"),
    ("hairpin", "AC-GT"),
    ("hairpin", "  "),
]


@pytest.mark.parametrize("command,seq", BAD_INPUTS)
def test_errors_equal_the_command_reasons(command, seq):
    status, _, err = run_calc([command, "ACGT", seq], check=False)
    assert status == 1
    prefix = "velorn-calc: argument 2: "
    assert err.startswith(prefix)
    with pytest.raises(velorn.SequenceError) as raised:
        getattr(velorn, command)(["ACGT", seq])
    assert str(raised.value) == "index 1: " + err[len(prefix):].rstrip("\n")
    assert raised.value.index == 1
