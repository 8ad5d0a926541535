-- Exchange units per row of the calculation, for the diabetes and kidney exchange tables.
--
-- A food's units go to the column of its group's position in the classification table (ordered by
-- jun, as the group lists load it): the first group fills H1, the second H2, and so on. The reports
-- take their group headings by the same position. A food whose group code is in no row of the table
-- has units in no column; a table with fewer groups than columns leaves the last columns at 0, and
-- groups beyond the last column have no column.
-- Name is the food number, a blank and the food name. Sort_no orders the meals: the meal slot code.
-- Rows come in print order: day, meal, dish position, dish, line position.
-- Constants are written CAST('n' AS DOUBLE PRECISION): a server makes them constants of the columns'
-- type once, when it makes the view, where a bare 0 or 80.0 would be converted again each time a
-- statement over the view is planned. SQLite reads them as the same REAL.

-- P_Tounyou: diabetes exchange units, one unit = 80 kcal. The nine columns are those of the
-- exchange lists: tables 1 to 6 and the appendix groups F1, F2 and F4.
CREATE TEMP VIEW IF NOT EXISTS P_Tounyou AS
SELECT B.DCode AS DCode, B.DName AS DName, B.KCode AS KCode, B.KName AS KName, B.KDay AS KDay,
       B.Meal AS Sort_no, B.Meal AS Meal, B.MealName AS MealName, B.RSort_no AS RSort_no,
       B.RCode AS RCode, B.RName AS RName, B.ZSort_no AS ZSort_no, B.Z_Code AS Z_Code,
       B.Name AS Name, B.Syoumi AS Syoumi,
       CASE WHEN B.pos = 1 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H1,
       CASE WHEN B.pos = 2 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H2,
       CASE WHEN B.pos = 3 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H3,
       CASE WHEN B.pos = 4 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H4,
       CASE WHEN B.pos = 5 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H5,
       CASE WHEN B.pos = 6 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H6,
       CASE WHEN B.pos = 7 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS F1,
       CASE WHEN B.pos = 8 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS F2,
       CASE WHEN B.pos = 9 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS F4,
       B.ene AS ene, B.Esa AS Esa
FROM (SELECT C.DCode AS DCode, C.DName AS DName, C.KCode AS KCode, C.KName AS KName, C.KDay AS KDay,
             C.Meal AS Meal, C.MealName AS MealName, C.RSort_no AS RSort_no, C.RCode AS RCode,
             C.RName AS RName, C.ZSort_no AS ZSort_no, C.Z_Code AS Z_Code,
             Z.Code || ' ' || Z.Name AS Name, COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) AS Syoumi,
             COALESCE(Z.Ene, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS ene,
             COALESCE(Z.Esa, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS Esa,
             G.pos AS pos
      FROM w_CalcData AS C
      INNER JOIN Zmst AS Z ON Z.PecNo = C.PecNo
      LEFT JOIN (SELECT tou_cd, ROW_NUMBER() OVER (ORDER BY jun, tou_cd) AS pos FROM tounyou_m) AS G
             ON G.tou_cd = Z.tou_cd) AS B
ORDER BY B.KDay, B.Meal, B.RSort_no, B.RCode, B.ZSort_no;

-- The rows of the kidney exchange table before the units: protein split by animal (D_S 1) and plant
-- food (every other value), and the nutrients the table shows.
CREATE TEMP VIEW IF NOT EXISTS P_zinzou_base AS
SELECT C.DCode AS DCode, C.DName AS DName, C.KCode AS KCode, C.KName AS KName, C.KDay AS KDay,
       C.Meal AS Meal, C.MealName AS MealName, C.RSort_no AS RSort_no, C.RCode AS RCode,
       C.RName AS RName, C.ZSort_no AS ZSort_no, C.Z_Code AS Z_Code,
       Z.Code || ' ' || Z.Name AS Name, COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) AS Syoumi,
       COALESCE(Z.Ene, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS ene,
       COALESCE(Z.Pro, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS pro,
       CASE WHEN Z.D_S = 1 THEN COALESCE(Z.Pro, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS ap,
       CASE WHEN Z.D_S = 1 THEN CAST('0' AS DOUBLE PRECISION) ELSE COALESCE(Z.Pro, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) END AS pp,
       COALESCE(Z.Kal, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS Kal,
       COALESCE(Z.Pho, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS Pho,
       COALESCE(Z.ViC, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS ViC,
       COALESCE(Z.Fol, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS Fol,
       COALESCE(Z.Esa, CAST('0' AS DOUBLE PRECISION)) * COALESCE(C.Syoumi, CAST('0' AS DOUBLE PRECISION)) / CAST('100' AS DOUBLE PRECISION) AS ESa,
       G.pos AS pos
FROM w_CalcData AS C
INNER JOIN Zmst AS Z ON Z.PecNo = C.PecNo
LEFT JOIN (SELECT zin_cd, ROW_NUMBER() OVER (ORDER BY jun, zin_cd) AS pos FROM zin_m) AS G
       ON G.zin_cd = Z.zin_cd;

-- P_zinzou: kidney exchange units on the energy basis, one unit = 80 kcal.
CREATE TEMP VIEW IF NOT EXISTS P_zinzou AS
SELECT B.DCode AS DCode, B.DName AS DName, B.KCode AS KCode, B.KName AS KName, B.KDay AS KDay,
       B.Meal AS Sort_no, B.Meal AS Meal, B.MealName AS MealName, B.RSort_no AS RSort_no,
       B.RCode AS RCode, B.RName AS RName, B.ZSort_no AS ZSort_no, B.Z_Code AS Z_Code,
       B.Name AS Name, B.Syoumi AS Syoumi,
       CASE WHEN B.pos = 1 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H1,
       CASE WHEN B.pos = 2 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H2,
       CASE WHEN B.pos = 3 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H3,
       CASE WHEN B.pos = 4 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H4,
       CASE WHEN B.pos = 5 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H5,
       CASE WHEN B.pos = 6 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H6,
       CASE WHEN B.pos = 7 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H7,
       CASE WHEN B.pos = 8 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H8,
       CASE WHEN B.pos = 9 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H9,
       CASE WHEN B.pos = 10 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H10,
       CASE WHEN B.pos = 11 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H11,
       CASE WHEN B.pos = 12 THEN B.ene / CAST('80' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H12,
       B.ap AS ap, B.pp AS pp, B.Kal AS Kal, B.Pho AS Pho, B.ViC AS ViC, B.Fol AS Fol, B.ESa AS ESa
FROM P_zinzou_base AS B
ORDER BY B.KDay, B.Meal, B.RSort_no, B.RCode, B.ZSort_no;

-- P_zinzou_pro: kidney exchange units on the protein basis, one unit = 3 g of protein.
CREATE TEMP VIEW IF NOT EXISTS P_zinzou_pro AS
SELECT B.DCode AS DCode, B.DName AS DName, B.KCode AS KCode, B.KName AS KName, B.KDay AS KDay,
       B.Meal AS Sort_no, B.Meal AS Meal, B.MealName AS MealName, B.RSort_no AS RSort_no,
       B.RCode AS RCode, B.RName AS RName, B.ZSort_no AS ZSort_no, B.Z_Code AS Z_Code,
       B.Name AS Name, B.Syoumi AS Syoumi,
       CASE WHEN B.pos = 1 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H1,
       CASE WHEN B.pos = 2 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H2,
       CASE WHEN B.pos = 3 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H3,
       CASE WHEN B.pos = 4 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H4,
       CASE WHEN B.pos = 5 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H5,
       CASE WHEN B.pos = 6 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H6,
       CASE WHEN B.pos = 7 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H7,
       CASE WHEN B.pos = 8 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H8,
       CASE WHEN B.pos = 9 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H9,
       CASE WHEN B.pos = 10 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H10,
       CASE WHEN B.pos = 11 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H11,
       CASE WHEN B.pos = 12 THEN B.pro / CAST('3' AS DOUBLE PRECISION) ELSE CAST('0' AS DOUBLE PRECISION) END AS H12,
       B.ap AS ap, B.pp AS pp, B.Kal AS Kal, B.Pho AS Pho, B.ViC AS ViC, B.Fol AS Fol, B.ESa AS ESa
FROM P_zinzou_base AS B
ORDER BY B.KDay, B.Meal, B.RSort_no, B.RCode, B.ZSort_no;
