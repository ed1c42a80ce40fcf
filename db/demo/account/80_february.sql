-- February opened in inventory accounting: every item's summary row brought forward from
-- January (its balance of quantity, money and variance; no receipts or issues yet).
INSERT INTO IA_Summary (cInvCode, cWhCode, iMonth, iNum, iMoney, iINum, iIMoney, iONum, iOMoney, iIDif, iODif, iDif,
    cFree1, cFree2, cFree3, cFree4, cFree5, cFree6, cFree7, cFree8, cFree9, cFree10)
  SELECT cInvCode, cWhCode, 2, iNum, iMoney, 0, 0, 0, 0, 0, 0, iDif,
         cFree1, cFree2, cFree3, cFree4, cFree5, cFree6, cFree7, cFree8, cFree9, cFree10
  FROM IA_Summary WHERE iMonth = 1;
