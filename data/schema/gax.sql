-- Stock and sales (GAX.MDB): stock movements, document headers, issued documents, stock by
-- warehouse, articles, warehouses and the small code lists of the sales suite.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE NOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where no size is given,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money and prices CURRENCY, quantities, rates and factors DOUBLE; never smaller
-- than what a window lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

-- Stock movements. A movement belongs to the document (SIFRADOK, stevdok) of gladok.
CREATE TABLE promet (
    SKL      VARCHAR(15) COLLATE NOCASE,
    SIFRADOK VARCHAR(15) COLLATE NOCASE,
    stevdok  INTEGER,
    DATUMDOK DATETIME,
    ident    VARCHAR(15) COLLATE NOCASE,
    naziv    VARCHAR(50) COLLATE NOCASE,
    KOLICINA DOUBLE,
    POPCENA  CURRENCY,
    Cena     CURRENCY,
    Fifocena CURRENCY,
    VPCENA   CURRENCY,
    MPCENA   CURRENCY,
    nalog    VARCHAR(15) COLLATE NOCASE,
    Poraba   VARCHAR(15) COLLATE NOCASE,
    normpoz  INTEGER,
    status   VARCHAR(1) COLLATE NOCASE
);
CREATE INDEX "promet__dokument" ON promet (SIFRADOK, stevdok);
CREATE INDEX "promet__ident" ON promet (ident);

-- Document headers.
CREATE TABLE gladok (
    SIFRADOK  VARCHAR(15) COLLATE NOCASE,
    stevdok   INTEGER,
    DATUMDOK  DATETIME,
    SKL       VARCHAR(15) COLLATE NOCASE,
    idepa     VARCHAR(8) COLLATE NOCASE,
    nalog     VARCHAR(15) COLLATE NOCASE,
    PORABA    VARCHAR(15) COLLATE NOCASE,
    prevoznik VARCHAR(8) COLLATE NOCASE,
    status    VARCHAR(1) COLLATE NOCASE
);
CREATE INDEX "gladok__dokument" ON gladok (SIFRADOK, stevdok);

-- Issued documents (the invoice book).
CREATE TABLE racuni (
    vrstadok  VARCHAR(15) COLLATE NOCASE,
    strac     VARCHAR(15) COLLATE NOCASE,
    datumdok  DATETIME,
    dur       DATETIME,
    kupec     VARCHAR(8) COLLATE NOCASE,
    referent  VARCHAR(8) COLLATE NOCASE,
    zavezanec BIT,
    Znesek    CURRENCY,
    nalog     VARCHAR(15) COLLATE NOCASE,
    STATUS    VARCHAR(1) COLLATE NOCASE
);
CREATE INDEX "racuni__strac" ON racuni (vrstadok, strac);

-- Stock by warehouse and article.
CREATE TABLE Sklad (
    skl      VARCHAR(15) COLLATE NOCASE,
    ident    VARCHAR(15) COLLATE NOCASE,
    kolicina DOUBLE,
    Cena     CURRENCY,
    Vpcena   CURRENCY,
    Mpcena   CURRENCY
);
CREATE INDEX "Sklad__skl" ON Sklad (skl, ident);

-- Articles.
CREATE TABLE katalog (
    Ident  VARCHAR(15) COLLATE NOCASE,
    Klas   VARCHAR(15) COLLATE NOCASE,
    Koda   VARCHAR(15) COLLATE NOCASE,
    Naziv  VARCHAR(50) COLLATE NOCASE,
    Emer   VARCHAR(15) COLLATE NOCASE,
    cena   CURRENCY,
    VPCENA CURRENCY,
    MPCENA CURRENCY,
    akcija BIT,
    ddvtar VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "katalog__Ident" ON katalog (Ident);

-- Warehouses: price kind ("P" average, "N" LIFO, "F" FIFO) and the OBOL kind of their issues.
CREATE TABLE sifsklad (
    Skl     VARCHAR(15) COLLATE NOCASE,
    Opis    VARCHAR(50) COLLATE NOCASE,
    TipCENE VARCHAR(1) COLLATE NOCASE,
    OBOLVSP VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "sifsklad__skl" ON sifsklad (Skl);

CREATE TABLE porabe (
    sifra  VARCHAR(15) COLLATE NOCASE,
    Opis   VARCHAR(50) COLLATE NOCASE,
    Zadnji VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "porabe__porabe" ON porabe (sifra);

CREATE TABLE davki (
    Tarifa VARCHAR(15) COLLATE NOCASE,
    Opis   VARCHAR(50) COLLATE NOCASE,
    Davek  DOUBLE
);
CREATE UNIQUE INDEX "davki__Tarifa" ON davki (Tarifa);

CREATE TABLE klasif (
    Klas VARCHAR(15) COLLATE NOCASE,
    Opis VARCHAR(50) COLLATE NOCASE
);
CREATE UNIQUE INDEX "klasif__Klas" ON klasif (Klas);

CREATE TABLE enote (
    emer VARCHAR(15) COLLATE NOCASE,
    opis VARCHAR(50) COLLATE NOCASE
);

-- Further tables whose cost-centre column follows a renamed cost centre.
CREATE TABLE nargladok (
    nalog VARCHAR(15) COLLATE NOCASE
);
CREATE TABLE narpromet (
    nalog VARCHAR(15) COLLATE NOCASE
);
CREATE TABLE racpost (
    strm VARCHAR(15) COLLATE NOCASE
);
