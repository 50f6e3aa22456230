# Type stubs of the velorn module (built from python/module.cpp), so that
# editors and type checkers know its names. Units: concentrations mv, dv,
# dntp in mM, dna in nM, salt_mm in mM, primer_nm in nM, dmso in percent v/v,
# formamide in mol/l; temperatures in degrees C; dH in kcal/mol, dS in
# cal/(K mol), dG in kcal/mol.
from typing import Iterable, Literal, overload

__version__: str

class SequenceError(ValueError):
    index: int | None
    position: int

class Conditions:
    def __init__(
        self,
        *,
        mv: float = 50.0,
        dv: float = 1.5,
        dntp: float = 0.6,
        dna: float = 50.0,
        dmso: float = 0.0,
        dmso_factor: float = 0.6,
        formamide: float = 0.0,
        temp: float = 37.0,
    ) -> None: ...
    @property
    def mv(self) -> float: ...
    @property
    def dv(self) -> float: ...
    @property
    def dntp(self) -> float: ...
    @property
    def dna(self) -> float: ...
    @property
    def dmso(self) -> float: ...
    @property
    def dmso_factor(self) -> float: ...
    @property
    def formamide(self) -> float: ...
    @property
    def temp(self) -> float: ...
    def replace(
        self,
        *,
        mv: float | None = None,
        dv: float | None = None,
        dntp: float | None = None,
        dna: float | None = None,
        dmso: float | None = None,
        dmso_factor: float | None = None,
        formamide: float | None = None,
        temp: float | None = None,
    ) -> Conditions: ...

class Duplex:
    @property
    def tm(self) -> float: ...
    @property
    def dh(self) -> float: ...
    @property
    def ds(self) -> float: ...
    @property
    def dg(self) -> float: ...

class Structure:
    @property
    def dg(self) -> float: ...
    @property
    def tm(self) -> float: ...
    @property
    def dh(self) -> float: ...
    @property
    def ds(self) -> float: ...
    @property
    def pairs(self) -> list[tuple[int, int]]: ...
    @property
    def drawing(self) -> list[str]: ...
    @property
    def start1(self) -> int: ...
    @property
    def end1(self) -> int: ...
    @property
    def start2(self) -> int: ...
    @property
    def end2(self) -> int: ...
    @property
    def forms(self) -> bool: ...

class Oligo:
    @property
    def seq_iupac(self) -> str: ...
    @property
    def rev(self) -> str: ...
    @property
    def mw(self) -> float: ...
    @property
    def mec(self) -> int: ...
    @property
    def len(self) -> int: ...
    @property
    def gc(self) -> float: ...
    @property
    def gcgchecksum(self) -> int: ...
    @property
    def melt(self) -> str: ...
    @property
    def melt_range(self) -> str: ...
    @property
    def tm(self) -> float | None: ...
    @property
    def tm_range(self) -> tuple[float, float] | None: ...

Table = Literal["santalucia", "santalucia2004", "breslauer"]
SaltCorrection = Literal["santalucia", "schildkraut", "owczarzy"]
DimerMode = Literal["any", "end1", "end2"]
Rank = Literal["tm", "dg"]

def format_fixed(value: float, decimals: int = 2) -> str: ...
@overload
def oligo(
    seq: str, salt_mm: float = 50.0, primer_nm: float = 250.0, *, threads: int | None = None
) -> Oligo: ...
@overload
def oligo(
    seq: Iterable[str],
    salt_mm: float = 50.0,
    primer_nm: float = 250.0,
    *,
    threads: int | None = None,
) -> list[Oligo]: ...
@overload
def tm(
    seq: str,
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    table: Table = "santalucia",
    salt_correction: SaltCorrection = "santalucia",
    threads: int | None = None,
) -> float | None: ...
@overload
def tm(
    seq: Iterable[str],
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    table: Table = "santalucia",
    salt_correction: SaltCorrection = "santalucia",
    threads: int | None = None,
) -> list[float | None]: ...
@overload
def tm_range(
    seq: str,
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    table: Table = "santalucia",
    salt_correction: SaltCorrection = "santalucia",
    threads: int | None = None,
) -> tuple[float, float]: ...
@overload
def tm_range(
    seq: Iterable[str],
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    table: Table = "santalucia",
    salt_correction: SaltCorrection = "santalucia",
    threads: int | None = None,
) -> list[tuple[float, float]]: ...
@overload
def duplex(
    seq: str,
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    table: Table = "santalucia",
    salt_correction: SaltCorrection = "santalucia",
    threads: int | None = None,
) -> Duplex | None: ...
@overload
def duplex(
    seq: Iterable[str],
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    table: Table = "santalucia",
    salt_correction: SaltCorrection = "santalucia",
    threads: int | None = None,
) -> list[Duplex | None]: ...
@overload
def hairpin(
    seq: str,
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    rank: Rank = "tm",
    threads: int | None = None,
) -> Structure | None: ...
@overload
def hairpin(
    seq: Iterable[str],
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    rank: Rank = "tm",
    threads: int | None = None,
) -> list[Structure | None]: ...
@overload
def dimer(
    seq1: str,
    seq2: str,
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    mode: DimerMode = "any",
    rank: Rank = "tm",
    threads: int | None = None,
) -> Structure | None: ...
@overload
def dimer(
    seq1: str | Iterable[str],
    seq2: str | Iterable[str],
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    mode: DimerMode = "any",
    rank: Rank = "tm",
    threads: int | None = None,
) -> list[Structure | None]: ...
def check(
    seqs: str | Iterable[str],
    *,
    conditions: Conditions | None = None,
    mv: float | None = None,
    dv: float | None = None,
    dntp: float | None = None,
    dna: float | None = None,
    dmso: float | None = None,
    dmso_factor: float | None = None,
    formamide: float | None = None,
    temp: float | None = None,
    table: Table = "santalucia",
    anneal: float | None = None,
    names: str | Iterable[str] | None = None,
    threads: int | None = None,
) -> dict[str, list[object]] | dict[str, object]: ...
@overload
def design(
    *,
    template: str,
    threads: int | None = None,
    **tags: str | int | float | bool,
) -> dict[str, str]: ...
@overload
def design(
    records: dict[str, str | int | float | bool], *, threads: int | None = None
) -> dict[str, str]: ...
@overload
def design(
    records: str | Iterable[dict[str, str | int | float | bool]], *, threads: int | None = None
) -> list[dict[str, str]]: ...
