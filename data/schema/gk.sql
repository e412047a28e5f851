-- General ledger (GK.MDB): postings, kinds of revenue and expense of the OBOL variants,
-- home currency, balance-sheet forms and further ledger tables.
-- KONTI, NALOGI (from TOLSIF.MDB) and Partner (from PARTNER.MDB) are attached tables: they are
-- rows of _links, written by the program that creates the file, not tables of this schema.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE NOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where the suite gives no size,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares and factors DOUBLE; never smaller than what a window
-- lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

-- Ledger postings. Amounts in the home currency (sitdebet, sitkredit) and in foreign
-- currency (debet, kredit). status "S" marks a posting left out of the statements.
CREATE TABLE PROMET (
    konto      VARCHAR(15) COLLATE NOCASE,
    strm       VARCHAR(15) COLLATE NOCASE,
    dur        DATETIME,
    datumknj   DATETIME,
    temeljnica VARCHAR(15) COLLATE NOCASE,
    stevdok    VARCHAR(15) COLLATE NOCASE,
    stevrac    VARCHAR(15) COLLATE NOCASE,
    idepa      VARCHAR(8) COLLATE NOCASE,
    opis       VARCHAR(50) COLLATE NOCASE,
    sitdebet   CURRENCY,
    sitkredit  CURRENCY,
    debet      CURRENCY,
    kredit     CURRENCY,
    tujavaluta VARCHAR(15) COLLATE NOCASE,
    valuta     DATETIME,
    status     VARCHAR(1) COLLATE NOCASE
);
CREATE INDEX "PROMET__Konto" ON PROMET (konto);
CREATE INDEX "PROMET__idepa" ON PROMET (idepa);
CREATE INDEX "PROMET__dur" ON PROMET (dur);

-- Kinds of revenue and expense, one table per OBOL variant (base, 1, 2, 3).
CREATE TABLE OBOLVSP (
    vsp    VARCHAR(15) COLLATE NOCASE,
    Opis   VARCHAR(50) COLLATE NOCASE,
    PO     VARCHAR(1) COLLATE NOCASE,
    TIP    VARCHAR(15) COLLATE NOCASE,
    dosvsp VARCHAR(15) COLLATE NOCASE,
    izbran VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "OBOLVSP__PrimaryKey" ON OBOLVSP (vsp);
CREATE INDEX "OBOLVSP__dosvsp" ON OBOLVSP (dosvsp);

CREATE TABLE OBOLVSP1 (
    vsp    VARCHAR(15) COLLATE NOCASE,
    Opis   VARCHAR(50) COLLATE NOCASE,
    PO     VARCHAR(1) COLLATE NOCASE,
    TIP    VARCHAR(15) COLLATE NOCASE,
    dosvsp VARCHAR(15) COLLATE NOCASE,
    izbran VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "OBOLVSP1__PrimaryKey" ON OBOLVSP1 (vsp);
CREATE INDEX "OBOLVSP1__dosvsp" ON OBOLVSP1 (dosvsp);

CREATE TABLE OBOLVSP2 (
    vsp    VARCHAR(15) COLLATE NOCASE,
    Opis   VARCHAR(50) COLLATE NOCASE,
    PO     VARCHAR(1) COLLATE NOCASE,
    TIP    VARCHAR(15) COLLATE NOCASE,
    dosvsp VARCHAR(15) COLLATE NOCASE,
    izbran VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "OBOLVSP2__PrimaryKey" ON OBOLVSP2 (vsp);
CREATE INDEX "OBOLVSP2__dosvsp" ON OBOLVSP2 (dosvsp);

CREATE TABLE OBOLVSP3 (
    vsp    VARCHAR(15) COLLATE NOCASE,
    Opis   VARCHAR(50) COLLATE NOCASE,
    PO     VARCHAR(1) COLLATE NOCASE,
    TIP    VARCHAR(15) COLLATE NOCASE,
    dosvsp VARCHAR(15) COLLATE NOCASE,
    izbran VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "OBOLVSP3__PrimaryKey" ON OBOLVSP3 (vsp);
CREATE INDEX "OBOLVSP3__dosvsp" ON OBOLVSP3 (dosvsp);

-- Home currency: one row, "EUR" or "SIT".
CREATE TABLE eursit (
    EURSIT VARCHAR(3) COLLATE NOCASE
);

-- Balance-sheet forms, their rows, the formula lines of the rows and the constants.
CREATE TABLE obrazci (
    obrazec  VARCHAR(15) COLLATE NOCASE,
    naslov   VARCHAR(50) COLLATE NOCASE,
    znes_nic VARCHAR(1) COLLATE NOCASE,
    neg_znes VARCHAR(1) COLLATE NOCASE
);
CREATE UNIQUE INDEX "obrazci__obrazci" ON obrazci (obrazec);

CREATE TABLE izppost (
    obrazec     VARCHAR(15) COLLATE NOCASE,
    aop         VARCHAR(5) COLLATE NOCASE,
    Opis        VARCHAR(50) COLLATE NOCASE,
    zamik       SMALLINT,
    oblika      VARCHAR(1) COLLATE NOCASE,
    ZNESEK1     CURRENCY,
    defZNES1    DOUBLE,
    ZNESEK2     CURRENCY,
    defZNES2    DOUBLE,
    zeizracunan BIT
);
CREATE UNIQUE INDEX "izppost__izppost" ON izppost (obrazec, aop);

-- zap orders the lines of one form row.
CREATE TABLE defpost (
    obrazec   VARCHAR(15) COLLATE NOCASE,
    aop       VARCHAR(5) COLLATE NOCASE,
    zap       INTEGER,
    nivo      SMALLINT,
    polje     VARCHAR(15) COLLATE NOCASE,
    PLUSMINUS VARCHAR(1) COLLATE NOCASE,
    DK        VARCHAR(1) COLLATE NOCASE
);
CREATE INDEX "defpost__defpost" ON defpost (obrazec, aop, zap);

-- sifra is the constant's code.
CREATE TABLE konst (
    sifra     VARCHAR(15) COLLATE NOCASE,
    opis      VARCHAR(50) COLLATE NOCASE,
    vrednost1 CURRENCY,
    vrednost2 CURRENCY
);
CREATE UNIQUE INDEX "konst__konst" ON konst (sifra);

-- Further ledger tables whose cost-centre column follows a renamed cost centre.
CREATE TABLE PROMETS (
    strm VARCHAR(15) COLLATE NOCASE
);
CREATE TABLE Irac (
    strm VARCHAR(15) COLLATE NOCASE
);
CREATE TABLE prac (
    strm VARCHAR(15) COLLATE NOCASE
);
