-- The nutrient catalogue in its stored order; visibility is written to ColName itself.
CREATE TEMP VIEW IF NOT EXISTS NutritionPropertys AS
SELECT Col, Name, Format, Digit, Visible, PName1, PName2, PName3, PTanni
FROM ColName ORDER BY "No";
