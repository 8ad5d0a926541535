-- prtParsonalData: the personal values of a person with the texts reports show for them. Codes as
-- this program stores them: sex 0 男性, 1 女性; preg 0 none, 1 妊婦(初期), 2 妊婦(中期), 3 妊婦(後期),
-- 4 授乳婦; ActivityLevel 1 to 3 (身体活動レベル I to III).
CREATE TEMP VIEW IF NOT EXISTS prtParsonalData AS
SELECT P.*,
       printf('%g歳', P.age) AS prtAge,
       CASE P.sex WHEN 1 THEN '女性' ELSE '男性' END AS prtSex,
       printf('%gcm', P.tall) AS prtTall,
       printf('%gkg', P.weight) AS prtWeight,
       CASE WHEN P.mens <> 0 THEN '月経あり' ELSE '' END AS prtMens,
       CASE P.preg WHEN 1 THEN '妊婦(初期)' WHEN 2 THEN '妊婦(中期)' WHEN 3 THEN '妊婦(後期)' WHEN 4 THEN '授乳婦'
                   ELSE '' END AS prtPreg,
       '身体活動レベル' || CASE P.ActivityLevel WHEN 1 THEN 'I' WHEN 2 THEN 'II' WHEN 3 THEN 'III' ELSE '' END AS prtCaption
FROM ParsonalData AS P;

-- Load_NutritionIB / Load_NutritionIS: a person's reference values in the order they were stored.
CREATE TEMP VIEW IF NOT EXISTS Load_NutritionIB AS
SELECT Parson, Nutrition, EAR, RDA, AI, UL, DG, GoalUL FROM NutritionIB ORDER BY Parson, rowid;

CREATE TEMP VIEW IF NOT EXISTS Load_NutritionIS AS
SELECT Parson, Nutrition, IBase, ILimit FROM NutritionIS ORDER BY Parson, rowid;
