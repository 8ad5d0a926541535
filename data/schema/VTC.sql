-- VTC.mdb: settings, diaries and persons.
-- The calculation-basis setting, the diary library with its day menus,
-- dishes and lines, and the personal data of the people whose intake is
-- analysed. The food-service edition opens no diary or person window, but
-- the tables belong to the data model every edition shares.

-- Keep-open table of this file (its columns are not used).
CREATE TABLE Dummy (ID INTEGER);

-- Calculation basis, one row: 1 when stored amounts are recomputed from
-- the net amount after a food's refuse ratio or unit weight changed,
-- 0 when from the amount to prepare. An empty table reads as 1.
CREATE TABLE CalcBaseSeting (
    SyoumiBase INTEGER DEFAULT 1
);
INSERT INTO CalcBaseSeting (SyoumiBase) VALUES (1);

-- Registry of the diary library: one row per diary (type 2, personal
-- diary 9, food-service diary 11) or folder (type 1).
CREATE TABLE Diary (
    Code      INTEGER PRIMARY KEY,    -- document code, 15 and up
    Name      TEXT,
    Mk_Date   TEXT,                   -- last save
    Type      INTEGER,
    Parent    INTEGER DEFAULT 0,      -- enclosing folder, 0 top level
    SelectDay TEXT                    -- day last selected in the diary window
);
CREATE INDEX ix_Diary_Parent ON Diary (Parent);

-- Day menus of the diaries: one row per day that has an entry.
CREATE TABLE D_Ko (
    Diary   INTEGER NOT NULL,         -- Diary.Code
    Code    INTEGER NOT NULL,         -- day menu code, unique within the diary
    Name    TEXT DEFAULT ' ',         -- always a single blank
    Day     TEXT,                     -- the date, "yyyy-MM-dd 00:00:00"
    Mk_Date TEXT,
    Type    INTEGER DEFAULT 3,
    Parent  INTEGER DEFAULT 0,        -- the diary's day-menu root
    PRIMARY KEY (Diary, Code)
);

-- Dishes of the day menus, identified by (Diary, Ko, Code).
CREATE TABLE D_Ry (
    Diary   INTEGER NOT NULL,         -- Diary.Code
    Ko      INTEGER NOT NULL,         -- D_Ko.Code of the day menu
    sort_no INTEGER DEFAULT 0,        -- position within the meal slot
    Code    INTEGER NOT NULL,         -- dish code, unique within the day menu
    Meal    INTEGER DEFAULT 0,        -- Meal.Code
    Name    TEXT,
    Ninzu   INTEGER DEFAULT 1,
    Mk_Date TEXT,
    Rymemo  TEXT DEFAULT '',
    PRIMARY KEY (Diary, Ko, Code)
);

-- Ingredient lines of the diary dishes, keyed by (Diary, Ko, Ry).
CREATE TABLE D_Ry_s (
    Diary   INTEGER NOT NULL,
    Ko      INTEGER NOT NULL,
    Meal    INTEGER DEFAULT 0,
    Ry      INTEGER NOT NULL,         -- D_Ry.Code of the dish
    sort_no INTEGER DEFAULT 0,
    Z_code  TEXT,
    PecNo   INTEGER,
    Syoumi  DOUBLE PRECISION DEFAULT 0,
    Junbi   DOUBLE PRECISION DEFAULT 0,
    Tanni   INTEGER DEFAULT 1
);
CREATE INDEX ix_D_Ry_s_Diary ON D_Ry_s (Diary, Ko, Ry, Meal, sort_no);
CREATE INDEX ix_D_Ry_s_Ko ON D_Ry_s (Ko);
CREATE INDEX ix_D_Ry_s_PecNo ON D_Ry_s (PecNo);

-- Registry of a library window opened without a library of its own.
-- Nothing is stored in it by this edition, it only has to exist.
CREATE TABLE Calender (
    Code    INTEGER PRIMARY KEY,
    Name    TEXT,
    Mk_Date TEXT,
    Type    INTEGER,
    Parent  INTEGER DEFAULT 0
);

-- Registry of the person library: one row per person (type 5) or folder
-- (type 1), with the code of the person's own diary.
CREATE TABLE Parson (
    Code    INTEGER PRIMARY KEY,
    Name    TEXT,
    Mk_Date TEXT,
    Type    INTEGER,
    Parent  INTEGER DEFAULT 0,
    Diary   INTEGER DEFAULT 0         -- Diary.Code, 0 for none
);
CREATE INDEX ix_Parson_Parent ON Parson (Parent);

-- Personal values of a person, one row per person. The defaults are the
-- values a person without a row is loaded with.
CREATE TABLE ParsonalData (
    Parson        INTEGER PRIMARY KEY, -- Parson.Code
    UserOriginal  INTEGER DEFAULT 0,   -- 1 reference values are the user's own
    age           DOUBLE PRECISION DEFAULT 1, -- years
    sex           INTEGER DEFAULT 0,   -- sex code
    mens          INTEGER DEFAULT 0,   -- 1 menstruating
    preg          INTEGER DEFAULT 0,   -- pregnancy or lactation code
    tall          DOUBLE PRECISION DEFAULT 0, -- height, cm
    weight        DOUBLE PRECISION DEFAULT 0, -- weight, kg
    ActivityLevel INTEGER DEFAULT 1,   -- physical activity level code
    memo          TEXT DEFAULT '',
    SetConst      INTEGER DEFAULT 0,   -- 1 energy requirement entered directly
    NutritionType INTEGER DEFAULT 0,   -- selected reference type
    GoalWeight    DOUBLE PRECISION DEFAULT 0, -- target weight
    CalcType      INTEGER DEFAULT 0,   -- selected energy calculation method
    SetBMS        INTEGER DEFAULT 0,   -- 1 basal metabolic standard entered directly
    BMS           DOUBLE PRECISION DEFAULT 0, -- basal metabolic standard value
    IncWeight     DOUBLE PRECISION DEFAULT 0, -- weight gain term
    SetStoreUp    INTEGER DEFAULT 0,   -- 1 storage energy entered directly
    StoreUp       DOUBLE PRECISION DEFAULT 0, -- energy for storage
    Activity      DOUBLE PRECISION DEFAULT 0, -- physical activity level value
    IBPercent     DOUBLE PRECISION DEFAULT 100 -- percentage of the reference values applied
);

-- Intake standards of a person, one row per reference nutrient.
CREATE TABLE NutritionIB (
    Parson    INTEGER NOT NULL,        -- Parson.Code
    Nutrition TEXT,                    -- nutrient column name
    EAR       DOUBLE PRECISION DEFAULT 0, -- estimated average requirement
    RDA       DOUBLE PRECISION DEFAULT 0, -- recommended amount
    AI        DOUBLE PRECISION DEFAULT 0, -- adequate intake
    UL        DOUBLE PRECISION DEFAULT 0, -- tolerable upper intake level
    DG        DOUBLE PRECISION DEFAULT 0, -- tentative dietary goal
    GoalUL    DOUBLE PRECISION DEFAULT 0 -- upper bound of the goal range
);
CREATE INDEX ix_NutritionIB_Parson ON NutritionIB (Parson, Nutrition);

-- Intake limits of a person, one row per reference nutrient.
CREATE TABLE NutritionIS (
    Parson    INTEGER NOT NULL,
    Nutrition TEXT,
    IBase     DOUBLE PRECISION DEFAULT 0,
    ILimit    DOUBLE PRECISION DEFAULT 0
);
CREATE INDEX ix_NutritionIS_Parson ON NutritionIS (Parson, Nutrition);
