#!/usr/bin/python3
# Writes the .xls workbooks (BIFF8, through python3-xlwt, a Debian package scripts/setup installs)
# that the spreadsheet import tests read: run it in this folder after changing the rows below.
# A cell that reads whole as a number is written as a number unless it starts with "'" (then the
# rest is text); "" leaves the cell empty, as tests/support/xlsxbook.h writes its .xlsx books.
import xlwt


def write(path, sheets):
    book = xlwt.Workbook(encoding="utf-8")
    for name, rows in sheets:
        sheet = book.add_sheet(name)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value == "":
                    continue
                if value.startswith("'"):
                    sheet.write(r, c, value[1:])
                    continue
                try:
                    sheet.write(r, c, float(value))
                except ValueError:
                    sheet.write(r, c, value)
    book.save(path)


# The reader's table of good files: the same cells as its .xlsx cases.
write("reader.xls", [
    ("在产品", [["成本对象", "", "在产数量"], ["5", "'12", "2.5"], [], ["", "末行"]]),
    ("材料", [["x"]]),
])

# The work in process the end-to-end script imports (the rows of tests/e2e/books.cpp's wip_good.xlsx).
write("wip_good.xls", [
    ("在产品", [["生产订单号", "行号", "在产数量", "人工工时"],
                ["MO2026010002", "1", "6", "12.5"],
                ["MO2026010002", "2", "3", "8"]]),
    ("材料", [["成本对象", "材料编码", "在产数量"], ["5", "S001", "4"], ["6", "M001", "2"]]),
])
