-- ZMSTF.mdb: the ingredient master and everything that describes it.
-- Foods, their units, the three classification tables, the nutrient
-- catalogue, the standard values shipped with the installation and the
-- change list that drives the recalculation of stored recipe amounts.
--
-- @NUTRIENT_COLUMNS@ is replaced by the template builder with the 61
-- nutrient columns of the catalogue (Enj DOUBLE PRECISION, Ene DOUBLE PRECISION, ... , Esa DOUBLE PRECISION).

-- Keep-open table of this file (its columns are not used).
CREATE TABLE Dummy (ID INTEGER);

-- The ingredient master, one row per food, nutrient values per 100 g of
-- edible part. PecNo is the key every recipe line and unit row refers to
-- and is never reused. Code is the five-digit food number users see and
-- type. The editor refuses a duplicate, but an imported food with the
-- number of an existing food and another name is kept as a second food,
-- so Code is indexed, not unique. The name "（欠番）" marks a placeholder
-- row that lists never show.
CREATE TABLE Zmst (
    PecNo   INTEGER PRIMARY KEY,      -- record number, positive
    Code    TEXT,                     -- food number, "01001"
    Name    TEXT,                     -- food name
    FindNo  TEXT,                     -- index number ("0001", "0037-1"), carried with the standard data only
    Text    TEXT,                     -- carried with the standard data only
    D_S     INTEGER,                  -- 1 animal food, 2 plant and other food
    syou_cd INTEGER,                  -- food group: bun_m.syou_cd
    tou_cd  INTEGER,                  -- diabetes exchange group: tounyou_m.tou_cd
    zin_cd  INTEGER,                  -- kidney exchange group: zin_m.zin_cd
    Ref     DOUBLE PRECISION DEFAULT 0, -- refuse ratio, percent of purchased weight
    Wca     DOUBLE PRECISION DEFAULT 0, -- weight change on cooking, percent (0 or less: none)
    ManCD   DOUBLE PRECISION DEFAULT 0, -- code carried from earlier-version data, NULL reads 0
    @NUTRIENT_COLUMNS@
);
CREATE INDEX ix_Zmst_Code ON Zmst (Code);

-- Standard values of the food composition tables, read-only for the
-- program: the ingredient editor resets a food to its row here, the
-- update program adds the foods Zmst lacks. Same columns as Zmst.
CREATE TABLE Zmst2 (
    PecNo   INTEGER PRIMARY KEY,
    Code    TEXT,
    Name    TEXT,
    FindNo  TEXT,
    Text    TEXT,
    D_S     INTEGER,
    syou_cd INTEGER,
    tou_cd  INTEGER,
    zin_cd  INTEGER,
    Ref     DOUBLE PRECISION DEFAULT 0,
    Wca     DOUBLE PRECISION DEFAULT 0,
    ManCD   DOUBLE PRECISION DEFAULT 0,
    @NUTRIENT_COLUMNS@
);
CREATE UNIQUE INDEX ix_Zmst2_Code ON Zmst2 (Code);

-- The group codes of the standard rows as the master last took them (the
-- template, then every update). A delivery may replace Zmst2 before the
-- update runs; this record still tells which foods keep the standard's
-- groups, whose codes the update may correct, and which ones the user
-- changed, which it leaves alone.
CREATE TABLE Zmst2Groups (
    Code    TEXT PRIMARY KEY,         -- Zmst2.Code
    syou_cd INTEGER,
    tou_cd  INTEGER,
    zin_cd  INTEGER
);

-- Markers the published tables print beside a value ("Tr", "(Tr)", "-",
-- "(0)", estimated values), so that lists can show them while the
-- calculation uses the number in Zmst. Col is a nutrient column name.
CREATE TABLE ZmstMark (
    PecNo INTEGER NOT NULL,           -- Zmst.PecNo
    Col   TEXT NOT NULL,              -- nutrient column, ColName.Col
    Mark  TEXT,                       -- the marker as published
    PRIMARY KEY (PecNo, Col)
);

-- The same markers for the standard values, keyed by food number.
CREATE TABLE ZmstMark2 (
    Code TEXT NOT NULL,               -- Zmst2.Code
    Col  TEXT NOT NULL,
    Mark TEXT,
    PRIMARY KEY (Code, Col)
);

-- Units of measure, several per food. Every food has 1 "g" (1 g) and
-- 2 "kg" (1000 g), units users add get codes from 3 up. A recipe line
-- stores its amounts in one unit: grams = amount x jyuuryou.
CREATE TABLE tan_m (
    Z_Code   TEXT,                    -- food number of the food
    PecNo    INTEGER NOT NULL,        -- Zmst.PecNo
    tan_cd   INTEGER NOT NULL,        -- unit code, unique within the food
    tan      TEXT,                    -- unit name, at most 5 characters
    jun      INTEGER,                 -- display order within the food
    jyuuryou DOUBLE PRECISION,        -- grams per unit, never 0
    PRIMARY KEY (PecNo, tan_cd)
);
CREATE INDEX ix_tan_m_Z_Code ON tan_m (Z_Code);

-- Units of the standard foods shipped with an update.
CREATE TABLE tan_m2 (
    Z_Code   TEXT,
    PecNo    INTEGER NOT NULL,
    tan_cd   INTEGER NOT NULL,
    tan      TEXT,
    jun      INTEGER,
    jyuuryou DOUBLE PRECISION,
    PRIMARY KEY (PecNo, tan_cd)
);
CREATE INDEX ix_tan_m2_Z_Code ON tan_m2 (Z_Code);

-- Food groups: minor groups with their major group, in display order.
CREATE TABLE bun_m (
    jun       INTEGER,                -- display order
    dai_cd    INTEGER,                -- major group code
    dai_name  TEXT,                   -- major group name
    syou_cd   INTEGER PRIMARY KEY,    -- minor group code, kept in Zmst.syou_cd
    syou_name TEXT                    -- minor group name
);

-- Diabetes exchange groups (nine in the standard data).
CREATE TABLE tounyou_m (
    jun    INTEGER,                   -- display order
    tou_cd INTEGER PRIMARY KEY,       -- code kept in Zmst.tou_cd
    name   TEXT,
    name2  TEXT                       -- shown in parentheses after name
);

-- Kidney exchange groups (twelve in the standard data).
CREATE TABLE zin_m (
    jun    INTEGER,                   -- display order
    zin_cd INTEGER PRIMARY KEY,       -- code kept in Zmst.zin_cd
    name   TEXT,
    name2  TEXT,                      -- shown in parentheses after name
    name3  TEXT                       -- second heading line of the reports
);

-- The nutrient catalogue: one row per nutrient column of Zmst, in the
-- order every list, sum and report walks them ("No"). Visible is the
-- user's choice in the settings window. The program reads the catalogue
-- through a view in "No" order and writes only Visible here.
CREATE TABLE ColName (
    "No"    INTEGER PRIMARY KEY,      -- catalogue order
    Col     TEXT NOT NULL UNIQUE,     -- column name in every nutrient table
    Name    TEXT,                     -- display name
    PName1  TEXT,                     -- print heading lines, NULL reads empty
    PName2  TEXT,
    PName3  TEXT,
    PTanni  TEXT,                     -- unit text for printing, NULL reads empty
    Format  TEXT,                     -- number pattern, "0.0"
    Digit   INTEGER,                  -- decimals, follows Format
    Visible INTEGER                   -- 1 shown in the ingredient lists
);

-- Catalogue names shipped with an update. The update program copies the
-- names and headings into ColName by "No".
CREATE TABLE ColName2 (
    "No"    INTEGER PRIMARY KEY,
    Col     TEXT NOT NULL UNIQUE,
    Name    TEXT,
    PName1  TEXT,
    PName2  TEXT,
    PName3  TEXT,
    PTanni  TEXT,
    Format  TEXT,
    Digit   INTEGER,
    Visible INTEGER
);

-- Change list: one row per food whose refuse ratio or weight change ratio
-- changed since the last recalculation, with the new ratios as whole
-- numbers. It outlives the session until the recalculation empties it.
CREATE TABLE w_chg_zai (
    Z_Code TEXT,                      -- food number
    PecNo  INTEGER PRIMARY KEY,       -- Zmst.PecNo
    Ref    INTEGER,                   -- new refuse ratio
    Wca    INTEGER                    -- new weight change ratio
);
