-- VTWorks.mdb: work tables, reset from the template at every start.
-- Menus, set menus and diary days are edited here and copied back to
-- their stored tables on save. w_CalcData holds the rows of the current
-- calculation. The tables may hold rows of several menus at once, so
-- every statement restricts itself to its menu (and diary) code.

-- Dishes (set-menu foods) of the menus being edited, keyed by (Ko, Code).
CREATE TABLE w_Ko_Lib_Ry (
    Ko      INTEGER NOT NULL,
    sort_no INTEGER DEFAULT 0,
    Code    INTEGER NOT NULL,
    Meal    INTEGER DEFAULT 0,
    Name    TEXT,
    Ninzu   INTEGER DEFAULT 1,
    Mk_Date TEXT,
    Rymemo  TEXT DEFAULT '',
    kijun   DOUBLE PRECISION DEFAULT 100,
    PRIMARY KEY (Ko, Code)
);

-- Ingredient lines of those dishes, keyed by (Ko, Ry).
CREATE TABLE w_Ko_Lib_Ry_s (
    Ko      INTEGER NOT NULL,
    Meal    INTEGER DEFAULT 0,
    Ry      INTEGER NOT NULL,
    sort_no INTEGER DEFAULT 0,
    Z_code  TEXT,
    PecNo   INTEGER,
    Syoumi  DOUBLE PRECISION DEFAULT 0,
    Junbi   DOUBLE PRECISION DEFAULT 0,
    Tanni   INTEGER DEFAULT 1
);
CREATE INDEX ix_w_Ko_Lib_Ry_s_Ko ON w_Ko_Lib_Ry_s (Ko, Ry, Meal, sort_no);
CREATE INDEX ix_w_Ko_Lib_Ry_s_PecNo ON w_Ko_Lib_Ry_s (PecNo);

-- Dishes of the diary days being edited, keyed by (Diary, Ko, Code).
CREATE TABLE w_D_Ry (
    Diary   INTEGER NOT NULL,
    Ko      INTEGER NOT NULL,
    sort_no INTEGER DEFAULT 0,
    Code    INTEGER NOT NULL,
    Meal    INTEGER DEFAULT 0,
    Name    TEXT,
    Ninzu   INTEGER DEFAULT 1,
    Mk_Date TEXT,
    Rymemo  TEXT DEFAULT '',
    PRIMARY KEY (Diary, Ko, Code)
);

-- Ingredient lines of those dishes, keyed by (Diary, Ko, Ry).
CREATE TABLE w_D_Ry_s (
    Diary   INTEGER NOT NULL,
    Ko      INTEGER NOT NULL,
    Meal    INTEGER DEFAULT 0,
    Ry      INTEGER NOT NULL,
    sort_no INTEGER DEFAULT 0,
    Z_code  TEXT,
    PecNo   INTEGER,
    Syoumi  DOUBLE PRECISION DEFAULT 0,
    Junbi   DOUBLE PRECISION DEFAULT 0,
    Tanni   INTEGER DEFAULT 1
);
CREATE INDEX ix_w_D_Ry_s_Diary ON w_D_Ry_s (Diary, Ko, Ry, Meal, sort_no);
CREATE INDEX ix_w_D_Ry_s_PecNo ON w_D_Ry_s (PecNo);

-- Calculation work table: one row per ingredient line of the calculated
-- document, amounts already reduced to grams per person. Emptied at the
-- start of every calculation. Meal, MealName and RName stay NULL for the
-- rows of a single food, the last four columns are filled only by the
-- diary period calculation.
CREATE TABLE w_CalcData (
    DCode     INTEGER,                -- diary code, 0 for a dish or menu
    DName     TEXT,                   -- diary name or a single blank
    KCode     INTEGER,                -- menu code, 0 for a dish
    KName     TEXT,                   -- a single blank
    KDay      TEXT,                   -- day of the day menu, or the time of the calculation
    Meal      INTEGER,                -- meal slot, 0 for set-menu rows
    MealName  TEXT,                   -- Meal.Name, a blank for set-menu rows
    RSort_no  INTEGER,                -- position of the dish in its menu, 0 for a dish
    RCode     INTEGER,                -- dish code
    RName     TEXT,                   -- dish name
    ZSort_no  INTEGER,                -- position of the line in its dish
    Z_Code    TEXT,                   -- food number
    PecNo     INTEGER,                -- Zmst.PecNo
    Syoumi    DOUBLE PRECISION,       -- net grams per person
    Junbi     DOUBLE PRECISION,       -- grams to prepare per person
    TanSyoumi DOUBLE PRECISION,       -- net amount per person in the line's unit
    TanJunbi  DOUBLE PRECISION,       -- amount to prepare per person in the line's unit
    Tanni     INTEGER                 -- unit code of the line
);
CREATE INDEX ix_w_CalcData_PecNo ON w_CalcData (PecNo);
CREATE INDEX ix_w_CalcData_KDay ON w_CalcData (KDay);
