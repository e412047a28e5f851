-- General ledger (GK.MDB): postings, kinds of revenue and expense of the OBOL variants,
-- home currency, balance-sheet forms and further ledger tables.
-- KONTI, NALOGI (from TOLSIF.MDB) and Partner (from PARTNER.MDB) are attached tables: they are
-- rows of _links, written by the program that creates the file, not tables of this schema.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE SLNOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where the suite gives no size,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares and factors DOUBLE; never smaller than what a window
-- lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

-- Ledger postings. Amounts in the home currency (sitdebet, sitkredit) and in foreign
-- currency (debet, kredit). status "S" marks a posting left out of the statements.
CREATE TABLE PROMET (
    konto      VARCHAR(15) COLLATE SLNOCASE,
    strm       VARCHAR(15) COLLATE SLNOCASE,
    dur        DATETIME,
    datumknj   DATETIME,
    temeljnica VARCHAR(15) COLLATE SLNOCASE,
    stevdok    VARCHAR(15) COLLATE SLNOCASE,
    stevrac    VARCHAR(15) COLLATE SLNOCASE,
    idepa      VARCHAR(8) COLLATE SLNOCASE,
    opis       VARCHAR(50) COLLATE SLNOCASE,
    sitdebet   CURRENCY,
    sitkredit  CURRENCY,
    debet      CURRENCY,
    kredit     CURRENCY,
    tujavaluta VARCHAR(15) COLLATE SLNOCASE,
    valuta     DATETIME,
    status     VARCHAR(1) COLLATE SLNOCASE
);
CREATE INDEX "PROMET__Konto" ON PROMET (konto);
CREATE INDEX "PROMET__idepa" ON PROMET (idepa);
CREATE INDEX "PROMET__dur" ON PROMET (dur);

-- Kinds of revenue and expense, one table per OBOL variant (base, 1, 2, 3).
CREATE TABLE OBOLVSP (
    vsp    VARCHAR(15) COLLATE SLNOCASE,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    PO     VARCHAR(1) COLLATE SLNOCASE,
    TIP    VARCHAR(15) COLLATE SLNOCASE,
    dosvsp VARCHAR(15) COLLATE SLNOCASE,
    izbran VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "OBOLVSP__PrimaryKey" ON OBOLVSP (vsp);
CREATE INDEX "OBOLVSP__dosvsp" ON OBOLVSP (dosvsp);

CREATE TABLE OBOLVSP1 (
    vsp    VARCHAR(15) COLLATE SLNOCASE,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    PO     VARCHAR(1) COLLATE SLNOCASE,
    TIP    VARCHAR(15) COLLATE SLNOCASE,
    dosvsp VARCHAR(15) COLLATE SLNOCASE,
    izbran VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "OBOLVSP1__PrimaryKey" ON OBOLVSP1 (vsp);
CREATE INDEX "OBOLVSP1__dosvsp" ON OBOLVSP1 (dosvsp);

CREATE TABLE OBOLVSP2 (
    vsp    VARCHAR(15) COLLATE SLNOCASE,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    PO     VARCHAR(1) COLLATE SLNOCASE,
    TIP    VARCHAR(15) COLLATE SLNOCASE,
    dosvsp VARCHAR(15) COLLATE SLNOCASE,
    izbran VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "OBOLVSP2__PrimaryKey" ON OBOLVSP2 (vsp);
CREATE INDEX "OBOLVSP2__dosvsp" ON OBOLVSP2 (dosvsp);

CREATE TABLE OBOLVSP3 (
    vsp    VARCHAR(15) COLLATE SLNOCASE,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    PO     VARCHAR(1) COLLATE SLNOCASE,
    TIP    VARCHAR(15) COLLATE SLNOCASE,
    dosvsp VARCHAR(15) COLLATE SLNOCASE,
    izbran VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "OBOLVSP3__PrimaryKey" ON OBOLVSP3 (vsp);
CREATE INDEX "OBOLVSP3__dosvsp" ON OBOLVSP3 (dosvsp);

-- Home currency: one row, "EUR" or "SIT".
CREATE TABLE eursit (
    EURSIT VARCHAR(3) COLLATE SLNOCASE
);

-- Balance-sheet forms, their rows, the formula lines of the rows and the constants.
CREATE TABLE obrazci (
    obrazec  VARCHAR(15) COLLATE SLNOCASE,
    naslov   VARCHAR(50) COLLATE SLNOCASE,
    znes_nic VARCHAR(1) COLLATE SLNOCASE,
    neg_znes VARCHAR(1) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "obrazci__obrazci" ON obrazci (obrazec);

CREATE TABLE izppost (
    obrazec     VARCHAR(15) COLLATE SLNOCASE,
    aop         VARCHAR(5) COLLATE SLNOCASE,
    Opis        VARCHAR(50) COLLATE SLNOCASE,
    zamik       SMALLINT,
    oblika      VARCHAR(1) COLLATE SLNOCASE,
    ZNESEK1     CURRENCY,
    defZNES1    DOUBLE,
    ZNESEK2     CURRENCY,
    defZNES2    DOUBLE,
    zeizracunan BIT
);
CREATE UNIQUE INDEX "izppost__izppost" ON izppost (obrazec, aop);

-- zap orders the lines of one form row.
CREATE TABLE defpost (
    obrazec   VARCHAR(15) COLLATE SLNOCASE,
    aop       VARCHAR(5) COLLATE SLNOCASE,
    zap       INTEGER,
    nivo      SMALLINT,
    polje     VARCHAR(15) COLLATE SLNOCASE,
    PLUSMINUS VARCHAR(1) COLLATE SLNOCASE,
    DK        VARCHAR(1) COLLATE SLNOCASE
);
CREATE INDEX "defpost__defpost" ON defpost (obrazec, aop, zap);

-- sifra is the constant's code.
CREATE TABLE konst (
    sifra     VARCHAR(15) COLLATE SLNOCASE,
    opis      VARCHAR(50) COLLATE SLNOCASE,
    vrednost1 CURRENCY,
    vrednost2 CURRENCY
);
CREATE UNIQUE INDEX "konst__konst" ON konst (sifra);

-- Further ledger tables whose cost-centre column follows a renamed cost centre.
CREATE TABLE PROMETS (
    strm VARCHAR(15) COLLATE SLNOCASE
);
CREATE TABLE Irac (
    strm VARCHAR(15) COLLATE SLNOCASE
);
CREATE TABLE prac (
    strm VARCHAR(15) COLLATE SLNOCASE
);
