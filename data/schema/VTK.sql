-- VTK.mdb: menus and set menus.
-- Ko_Lib is the registry of the library, Ko_Lib_Ry the private copies of
-- the dishes (foods) inside each menu, Ko_Lib_Ry_s their ingredient lines,
-- Meal the meal slots of the base edition's menus.

-- Keep-open table of this file (its columns are not used).
CREATE TABLE Dummy (ID INTEGER);

-- One row per menu (type 3), set menu (type 7) or folder (type 1).
CREATE TABLE Ko_Lib (
    Code    INTEGER PRIMARY KEY,      -- document code, 15 and up
    Parent  INTEGER DEFAULT 0,        -- code of the enclosing folder, 0 top level
    Type    INTEGER,                  -- document type ordinal
    Mk_Date TEXT,                     -- last save
    Name    TEXT
);
CREATE INDEX ix_Ko_Lib_Parent ON Ko_Lib (Parent);

-- Dishes inside a menu, identified by (Ko, Code). Set-menu foods carry
-- Meal 0 and hang directly under the set menu.
CREATE TABLE Ko_Lib_Ry (
    Ko      INTEGER NOT NULL,         -- Ko_Lib.Code of the menu
    sort_no INTEGER DEFAULT 0,        -- position within the meal slot (the set menu)
    Code    INTEGER NOT NULL,         -- dish code, unique within the menu
    Meal    INTEGER DEFAULT 0,        -- Meal.Code, 0 for set-menu foods
    Name    TEXT,
    Ninzu   INTEGER DEFAULT 1,        -- servings
    Mk_Date TEXT,
    Rymemo  TEXT DEFAULT '',
    kijun   DOUBLE PRECISION DEFAULT 100, -- base weight in grams (set-menu foods)
    PRIMARY KEY (Ko, Code)
);

-- Ingredient lines of the dishes of a menu, keyed by (Ko, Ry) with the
-- dish's meal slot repeated. Lines without a matching dish row are not
-- loaded for editing.
CREATE TABLE Ko_Lib_Ry_s (
    Ko      INTEGER NOT NULL,         -- menu code
    Meal    INTEGER DEFAULT 0,        -- meal slot of the dish
    Ry      INTEGER NOT NULL,         -- Ko_Lib_Ry.Code of the dish
    sort_no INTEGER DEFAULT 0,        -- position of the line in the dish
    Z_code  TEXT,
    PecNo   INTEGER,
    Syoumi  DOUBLE PRECISION DEFAULT 0,
    Junbi   DOUBLE PRECISION DEFAULT 0,
    Tanni   INTEGER DEFAULT 1
);
CREATE INDEX ix_Ko_Lib_Ry_s_Ko ON Ko_Lib_Ry_s (Ko, Ry, Meal, sort_no);
CREATE INDEX ix_Ko_Lib_Ry_s_PecNo ON Ko_Lib_Ry_s (PecNo);

-- Meal slots (breakfast, lunch ...) of the menus and diary days. Set menus
-- have no slots: their foods carry Meal 0, and the collection of a set
-- menu's foods never reads the slot rows of the dish view.
CREATE TABLE Meal (
    Code INTEGER PRIMARY KEY,         -- non-zero slot code
    Name TEXT                         -- label shown
);
-- The slots of a day: diary days and menus file their dishes under them.
-- Set menus never use them (their foods carry Meal 0, which has no row).
INSERT INTO Meal (Code, Name) VALUES (1, '朝食');
INSERT INTO Meal (Code, Name) VALUES (2, '昼食');
INSERT INTO Meal (Code, Name) VALUES (3, '夕食');
INSERT INTO Meal (Code, Name) VALUES (4, '間食');
