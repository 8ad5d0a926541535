-- VTR.mdb: the food (dish) library.
-- Ry_Lib is the registry of the library (foods and folders share one
-- code space), Ry_Lib_s holds the ingredient lines of every food.

-- Keep-open table of this file (its columns are not used).
CREATE TABLE Dummy (ID INTEGER);

-- One row per food or folder of the library. Type 1 folder, 4 dish of the
-- base edition, 8 food of the food-service edition. Folder rows leave the
-- recipe columns at their defaults.
CREATE TABLE Ry_Lib (
    Code    INTEGER PRIMARY KEY,      -- document code, 15 and up (0 is the root, not stored)
    Parent  INTEGER DEFAULT 0,        -- code of the enclosing folder, 0 top level
    Type    INTEGER,                  -- document type ordinal
    Mk_Date TEXT,                     -- last save, "yyyy-MM-dd HH:mm:ss"
    Name    TEXT,                     -- food name
    Ninzu   INTEGER DEFAULT 1,        -- servings the line amounts are for
    Rymemo  TEXT DEFAULT '',          -- free memo
    kijun   DOUBLE PRECISION DEFAULT 100 -- base weight in grams
);
CREATE INDEX ix_Ry_Lib_Parent ON Ry_Lib (Parent);

-- Ingredient lines. Amounts are in the line's unit (Tanni, a tan_m.tan_cd
-- of the same PecNo). sort_no is 0..n-1 after every save.
CREATE TABLE Ry_Lib_s (
    Ry      INTEGER NOT NULL,         -- Ry_Lib.Code of the food
    Z_code  TEXT,                     -- food number of the ingredient, for display and transfer
    PecNo   INTEGER,                  -- Zmst.PecNo
    sort_no INTEGER DEFAULT 0,        -- position of the line in the food
    Syoumi  DOUBLE PRECISION DEFAULT 0, -- net amount
    Junbi   DOUBLE PRECISION DEFAULT 0, -- amount to prepare
    Tanni   INTEGER DEFAULT 1         -- unit code, 1 is grams
);
CREATE INDEX ix_Ry_Lib_s_Ry ON Ry_Lib_s (Ry, sort_no);
CREATE INDEX ix_Ry_Lib_s_PecNo ON Ry_Lib_s (PecNo);
