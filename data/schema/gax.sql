-- Stock and sales (GAX.MDB): stock movements, document headers, issued documents, stock by
-- warehouse, articles, warehouses and the small code lists of the sales suite.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE SLNOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where no size is given,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money and prices CURRENCY, quantities, rates and factors DOUBLE; never smaller
-- than what a window lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

-- Stock movements. A movement belongs to the document (SIFRADOK, stevdok) of gladok.
CREATE TABLE promet (
    SKL      VARCHAR(15) COLLATE SLNOCASE,
    SIFRADOK VARCHAR(15) COLLATE SLNOCASE,
    stevdok  INTEGER,
    DATUMDOK DATETIME,
    ident    VARCHAR(15) COLLATE SLNOCASE,
    naziv    VARCHAR(50) COLLATE SLNOCASE,
    KOLICINA DOUBLE,
    POPCENA  CURRENCY,
    Cena     CURRENCY,
    Fifocena CURRENCY,
    VPCENA   CURRENCY,
    MPCENA   CURRENCY,
    nalog    VARCHAR(15) COLLATE SLNOCASE,
    Poraba   VARCHAR(15) COLLATE SLNOCASE,
    normpoz  INTEGER,
    status   VARCHAR(1) COLLATE SLNOCASE
);
CREATE INDEX "promet__dokument" ON promet (SIFRADOK, stevdok);
CREATE INDEX "promet__ident" ON promet (ident);

-- Document headers.
CREATE TABLE gladok (
    SIFRADOK  VARCHAR(15) COLLATE SLNOCASE,
    stevdok   INTEGER,
    DATUMDOK  DATETIME,
    SKL       VARCHAR(15) COLLATE SLNOCASE,
    idepa     VARCHAR(8) COLLATE SLNOCASE,
    nalog     VARCHAR(15) COLLATE SLNOCASE,
    PORABA    VARCHAR(15) COLLATE SLNOCASE,
    prevoznik VARCHAR(8) COLLATE SLNOCASE,
    status    VARCHAR(1) COLLATE SLNOCASE
);
CREATE INDEX "gladok__dokument" ON gladok (SIFRADOK, stevdok);

-- Issued documents (the invoice book).
CREATE TABLE racuni (
    vrstadok  VARCHAR(15) COLLATE SLNOCASE,
    strac     VARCHAR(15) COLLATE SLNOCASE,
    datumdok  DATETIME,
    dur       DATETIME,
    kupec     VARCHAR(8) COLLATE SLNOCASE,
    referent  VARCHAR(8) COLLATE SLNOCASE,
    zavezanec BIT,
    Znesek    CURRENCY,
    nalog     VARCHAR(15) COLLATE SLNOCASE,
    STATUS    VARCHAR(1) COLLATE SLNOCASE
);
CREATE INDEX "racuni__strac" ON racuni (vrstadok, strac);

-- Stock by warehouse and article.
CREATE TABLE Sklad (
    skl      VARCHAR(15) COLLATE SLNOCASE,
    ident    VARCHAR(15) COLLATE SLNOCASE,
    kolicina DOUBLE,
    Cena     CURRENCY,
    Vpcena   CURRENCY,
    Mpcena   CURRENCY
);
CREATE INDEX "Sklad__skl" ON Sklad (skl, ident);

-- Articles.
CREATE TABLE katalog (
    Ident  VARCHAR(15) COLLATE SLNOCASE,
    Klas   VARCHAR(15) COLLATE SLNOCASE,
    Koda   VARCHAR(15) COLLATE SLNOCASE,
    Naziv  VARCHAR(50) COLLATE SLNOCASE,
    Emer   VARCHAR(15) COLLATE SLNOCASE,
    cena   CURRENCY,
    VPCENA CURRENCY,
    MPCENA CURRENCY,
    akcija BIT,
    ddvtar VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "katalog__Ident" ON katalog (Ident);

-- Warehouses: price kind ("P" average, "N" LIFO, "F" FIFO) and the OBOL kind of their issues.
CREATE TABLE sifsklad (
    Skl     VARCHAR(15) COLLATE SLNOCASE,
    Opis    VARCHAR(50) COLLATE SLNOCASE,
    TipCENE VARCHAR(1) COLLATE SLNOCASE,
    OBOLVSP VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "sifsklad__skl" ON sifsklad (Skl);

CREATE TABLE porabe (
    sifra  VARCHAR(15) COLLATE SLNOCASE,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    Zadnji VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "porabe__porabe" ON porabe (sifra);

CREATE TABLE davki (
    Tarifa VARCHAR(15) COLLATE SLNOCASE,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    Davek  DOUBLE
);
CREATE UNIQUE INDEX "davki__Tarifa" ON davki (Tarifa);

CREATE TABLE klasif (
    Klas VARCHAR(15) COLLATE SLNOCASE,
    Opis VARCHAR(50) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "klasif__Klas" ON klasif (Klas);

CREATE TABLE enote (
    emer VARCHAR(15) COLLATE SLNOCASE,
    opis VARCHAR(50) COLLATE SLNOCASE
);

-- Further tables whose cost-centre column follows a renamed cost centre.
CREATE TABLE nargladok (
    nalog VARCHAR(15) COLLATE SLNOCASE
);
CREATE TABLE narpromet (
    nalog VARCHAR(15) COLLATE SLNOCASE
);
CREATE TABLE racpost (
    strm VARCHAR(15) COLLATE SLNOCASE
);
