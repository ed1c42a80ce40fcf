// The arithmetic of the page's fit step: where the neighbours of a grown control go, how much a
// container grows to hold its controls, when a right-aligned text may grow to its left, and a
// grid's column widths.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {moved, growth, roomLeft, growsLeft, columnWidths} = require('../../src/platform/ui/fit.js');

const box = (l, t, w, h) => ({l, t, w, h});

test('a control grown to the right moves what lies on its row after it, keeping up to 4 pixels', () => {
  // A label at 10..90 (row 20..36) grows to 10..130.
  const before = box(10, 20, 80, 16), after = box(10, 20, 120, 16);
  const table = [
    // [what, its box, where it goes (null: stays)]
    ['a text box right after it', box(94, 20, 100, 16), box(134, 20, 100, 16)],
    ['one touching it', box(90, 20, 100, 16), box(130, 20, 100, 16)],
    ['one far off, still beyond the new edge', box(200, 20, 50, 16), null],
    ['one 20 pixels off, now covered', box(110, 20, 50, 16), box(134, 20, 50, 16)],
    ['one on the row below', box(94, 40, 100, 16), null],
    ['one overlapping the row by a pixel only', box(94, 35, 100, 16), null],
    ['one to its left', box(0, 20, 8, 16), null],
  ];
  for (const [what, b, want] of table) assert.deepStrictEqual(moved(before, after, b), want, what);
});

test('a control grown down moves what lies below it in its columns', () => {
  const before = box(10, 20, 200, 30), after = box(10, 20, 200, 60);
  const table = [
    ['a grid right below', box(10, 54, 200, 100), box(10, 84, 200, 100)],
    ['a button beside, not below', box(220, 54, 60, 20), null],
    ['one below, far off', box(10, 200, 200, 20), null],
  ];
  for (const [what, b, want] of table) assert.deepStrictEqual(moved(before, after, b), want, what);
});

test('a container grows by what reaches out of it, 4 pixels to spare', () => {
  const table = [
    ['all inside', [box(0, 0, 100, 20)], {w: 0, h: 0}],
    ['a pixel over is no growth', [box(0, 0, 201, 20)], {w: 0, h: 0}],
    ['wider', [box(150, 0, 80, 20)], {w: 34, h: 0}],
    ['taller', [box(0, 90, 20, 30.5)], {w: 0, h: 25}],
    ['both, by the farthest', [box(190, 0, 20, 20), box(0, 95, 250, 10)], {w: 54, h: 9}],
    // Out of sight by design (never fitted) asks for nothing; grown out, it does.
    ['out of sight by design', [{...box(-5000, 0, 20, 20), fitted: false}, {...box(300, 0, 20, 20), fitted: false}], {w: 0, h: 0}],
    ['grown out', [{...box(180, 0, 40, 20), fitted: true}], {w: 24, h: 0}],
  ];
  for (const [what, boxes, want] of table) assert.deepStrictEqual(growth(200, 100, boxes), want, what);
});

test('a right-aligned text grows to its left only where nothing on its row is in the way', () => {
  const label = box(100, 20, 60, 16);
  const table = [
    ['free row', 30, [], true],
    ['would leave the container', 101, [], false],
    ['a control within the gap', 30, [box(40, 20, 28, 16)], false],
    ['a control clear of the gap', 30, [box(40, 20, 20, 16)], true],
    ['a control on another row', 30, [box(40, 40, 50, 16)], true],
  ];
  for (const [what, by, others, want] of table) assert.strictEqual(roomLeft(label, by, others), want, what);
});

test('a text that needs more room grows to its left when right-aligned or at its container\'s right edge', () => {
  // A list at 215..408 in a picture 416 wide needs 212 pixels; a caption at 0..100 lies on its row.
  const list = box(215, 6, 193, 20), caption = box(0, 6, 100, 20);
  const table = [
    // [what, width needed, container's width, right-aligned, others, grows left]
    ['a list that would reach out of its container', 212, 416, false, [caption], true],
    ['a list that still fits its container grows right', 200, 416, false, [caption], false],
    ['a right-aligned text, fitting or not', 200, 416, true, [caption], true],
    ['a list without room on its left', 212, 416, false, [box(0, 6, 210, 20)], false],
    ['a list wider than its whole container', 420, 416, false, [], false],
  ];
  for (const [what, w, width, right, others, want] of table)
    assert.strictEqual(growsLeft(list, w, width, right, others), want, what);
});

test('a grid column is as wide as its design or its widest value; the table their sum', () => {
  assert.deepStrictEqual(columnWidths([40, 80, 0], [52.2, 30, 10]), {widths: [53, 80, 10], table: 143});
  assert.deepStrictEqual(columnWidths([40], []), {widths: [40], table: 40});
});
