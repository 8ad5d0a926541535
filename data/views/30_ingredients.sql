-- The in-grid lookup list: every food but the placeholders of unused food numbers. The lookup searches
-- ComboTxt, which holds the food number and the name, so that both a number prefix and a part of the name
-- find the food.
CREATE TEMP VIEW IF NOT EXISTS ComboZmst AS
SELECT Zmst.Code AS Code, Zmst.PecNo AS PecNo, Zmst.Name AS name,
       Zmst.Code || '　' || Zmst.Name AS ComboTxt, Zmst.Ref AS ref, Zmst.Wca AS Wca
FROM Zmst
WHERE Zmst.Name IS NULL OR Zmst.Name <> '（欠番）';
