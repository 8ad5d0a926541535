-- Vortan.mdb: tables local to the main database, reset from the template
-- at every start. The import work tables take the records of a dropped
-- export file before they are pasted as a new document, and Ry_Filter
-- names the food whose values the food library view must have current.
--
-- @NUTRIENT_COLUMNS@ is replaced by the template builder with the 61
-- nutrient columns of the catalogue (Enj DOUBLE PRECISION, Ene DOUBLE PRECISION, ... , Esa DOUBLE PRECISION).

-- Ingredients carried by an imported file. NewPecNo is the record number
-- the ingredient gets in this database (an existing food with the same
-- food number and name, or a fresh number), 0 until assigned.
CREATE TABLE inportZmst (
    Z_Code   TEXT,
    PecNo    INTEGER,                 -- record number in the exporting database
    Mancd    DOUBLE PRECISION DEFAULT 0,
    Name     TEXT,
    D_S      INTEGER,
    tou_cd   INTEGER,
    zin_cd   INTEGER,
    syou_cd  INTEGER,
    ref      DOUBLE PRECISION DEFAULT 0,
    Wca      DOUBLE PRECISION DEFAULT 0,
    @NUTRIENT_COLUMNS@,
    NewPecNo INTEGER DEFAULT 0
);
CREATE INDEX ix_inportZmst_PecNo ON inportZmst (PecNo);
CREATE INDEX ix_inportZmst_NewPecNo ON inportZmst (NewPecNo);

-- Units of the imported ingredients.
CREATE TABLE inporttan_m (
    Z_Code   TEXT,
    PecNo    INTEGER,                 -- record number in the exporting database
    tan_cd   INTEGER,
    tan      TEXT,
    jun      INTEGER,
    jyuuryou DOUBLE PRECISION,
    NewPecNo INTEGER DEFAULT 0
);
CREATE INDEX ix_inporttan_m_PecNo ON inporttan_m (PecNo);
CREATE INDEX ix_inporttan_m_NewPecNo ON inporttan_m (NewPecNo);

-- Header of an imported food (dish) file.
CREATE TABLE FileIn_Ry_Lib (
    Code    INTEGER,
    Name    TEXT,
    Ninzu   INTEGER DEFAULT 1,
    kijun   DOUBLE PRECISION DEFAULT 100,
    Rymemo  TEXT DEFAULT '',
    MK_date TEXT,
    Type    INTEGER,
    Parent  INTEGER DEFAULT 0
);

-- Lines of an imported food file, amounts in grams (unit 1).
CREATE TABLE FileIn_Ry_Lib_s (
    Ry       INTEGER,
    sort_no  INTEGER DEFAULT 0,
    Z_code   TEXT,
    PecNo    INTEGER,                 -- record number in the exporting database
    Syoumi   DOUBLE PRECISION DEFAULT 0,
    Junbi    DOUBLE PRECISION DEFAULT 0,
    Tanni    INTEGER DEFAULT 1,
    NewPecNo INTEGER DEFAULT 0        -- record number in this database
);
CREATE INDEX ix_FileIn_Ry_Lib_s_PecNo ON FileIn_Ry_Lib_s (PecNo);

-- Header of an imported set-menu file.
CREATE TABLE FileIn_Ko_Lib (
    Code    INTEGER,
    Name    TEXT,
    MK_date TEXT,
    Type    INTEGER,
    Parent  INTEGER DEFAULT 0
);

-- Foods of an imported set-menu file. The import never writes Meal, the
-- paste joins the lines on Meal = 0.
CREATE TABLE FileIn_Ko_Lib_Ry (
    Ko      INTEGER,
    sort_no INTEGER DEFAULT 0,
    Code    INTEGER,
    Meal    INTEGER DEFAULT 0,
    Name    TEXT,
    Ninzu   INTEGER DEFAULT 1,
    kijun   DOUBLE PRECISION DEFAULT 100,
    Rymemo  TEXT DEFAULT '',
    MK_date TEXT
);

-- Lines of an imported set-menu file, amounts in grams (unit 1).
CREATE TABLE FileIn_Ko_Lib_Ry_s (
    Ko       INTEGER,
    Meal     INTEGER DEFAULT 0,
    Ry       INTEGER,
    sort_no  INTEGER DEFAULT 0,
    Z_code   TEXT,
    PecNo    INTEGER,
    Syoumi   DOUBLE PRECISION DEFAULT 0,
    Junbi    DOUBLE PRECISION DEFAULT 0,
    Tanni    INTEGER DEFAULT 1,
    NewPecNo INTEGER DEFAULT 0
);
CREATE INDEX ix_FileIn_Ko_Lib_Ry_s_PecNo ON FileIn_Ko_Lib_Ry_s (PecNo);

-- The food whose values the food library view computes: one row, written
-- before the view is read for that food. Starts empty.
CREATE TABLE Ry_Filter (
    Code INTEGER
);
