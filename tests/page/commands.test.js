// The page's queue of commands, driven as a person's gestures drive it, on a clock of its own: what
// reaches the portal, and in which order.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {Queue, word, DOUBLE_CLICK_MS, losesTyping} = require('../../tools/caportal/page/commands.js');

// A clock that moves only when told, and a portal that answers each command when told (or at
// once): what the queue sent, in order.
function harness({answerAtOnce = true} = {}) {
  let now = 0, nextId = 1;
  const timers = new Map();
  const sent = [], open = [];
  let idle = 0, busy = 0;
  const queue = new Queue(cmd => {
    sent.push(cmd);
    if (answerAtOnce) return Promise.resolve();
    return new Promise((resolve, reject) => open.push({resolve, reject}));
  }, {
    setTimer: (f, ms) => { const id = nextId++; timers.set(id, {at: now + ms, f}); return id; },
    clearTimer: id => timers.delete(id),
    onBusy: () => { ++busy; },
    onIdle: () => { ++idle; },
  });
  const settle = () => new Promise(r => setImmediate(r));
  return {
    queue, sent,
    // Moves the clock, firing the timers due, then lets the answers run.
    async after(ms) {
      now += ms;
      for (const [id, t] of [...timers].sort((a, b) => a[1].at - b[1].at))
        if (t.at <= now && timers.has(id)) { timers.delete(id); t.f(); }
      await settle(); await settle();
    },
    // The portal answers the oldest open command (or fails it).
    async answer(ok = true) {
      const o = open.shift();
      if (ok) o.resolve(); else o.reject(new Error('network'));
      await settle(); await settle();
    },
    get idle() { return idle; }, get busy() { return busy; },
  };
}

// A person's gestures, each at a time after the one before: a click on a cell (`click`, which
// waits to be told from a double click), a shift-click or any other gesture (`push`).
const cell = r => ({target: `dblclick SGD1 ${r} 1`, cmd: `goto SGD1 ${r} 1`, dbl: `dblclick SGD1 ${r} 1`});
const cases = [
  {name: 'a click, then a shift-click 0.2 s later: both, in order',
   gestures: [[0, 'click', cell(1)], [200, 'push', 'rowsel SGD1 2']], sent: ['goto SGD1 1 1', 'rowsel SGD1 2']},
  {name: 'two clicks on one cell within the wait: the double click alone',
   gestures: [[0, 'click', cell(3)], [120, 'click', cell(3)]], sent: ['dblclick SGD1 3 1']},
  {name: 'two clicks on one cell beyond the wait: two clicks',
   gestures: [[0, 'click', cell(3)], [DOUBLE_CLICK_MS + 10, 'click', cell(3)]], sent: ['goto SGD1 3 1', 'goto SGD1 3 1']},
  {name: 'clicks on two cells within the wait: one each',
   gestures: [[0, 'click', cell(1)], [100, 'click', cell(2)]], sent: ['goto SGD1 1 1', 'goto SGD1 2 1']},
  {name: 'a button pressed while a click waits: the click first',
   gestures: [[0, 'click', cell(5)], [50, 'push', 'toolbar KITOToolbar1 delete']],
   sent: ['goto SGD1 5 1', 'toolbar KITOToolbar1 delete']},
  {name: 'three clicks on one cell: a double click, then a click',
   gestures: [[0, 'click', cell(4)], [100, 'click', cell(4)], [100, 'click', cell(4)]],
   sent: ['dblclick SGD1 4 1', 'goto SGD1 4 1']},
];

for (const c of cases) {
  test(`gestures: ${c.name}`, async () => {
    const h = harness();
    for (const [wait, kind, what] of c.gestures) {
      await h.after(wait);
      if (kind === 'click') h.queue.click(what.target, what.cmd, what.dbl);
      else h.queue.push(what);
    }
    await h.after(DOUBLE_CLICK_MS + 1);
    assert.deepStrictEqual(h.sent, c.sent);
    assert.strictEqual(h.queue.busy, false);
  });
}

test('a command given while another runs waits for its answer, none dropped, in order', async () => {
  const h = harness({answerAtOnce: false});
  h.queue.push('menu CA0618');
  h.queue.push('filter * iperiod=1..1');
  h.queue.click('dblclick SGD1 1 1', 'goto SGD1 1 1', 'dblclick SGD1 1 1');
  await h.after(200);
  h.queue.push('rowsel SGD1 2');
  h.queue.push('toolbar KITOToolbar1 delete');
  assert.deepStrictEqual(h.sent, ['menu CA0618'], 'one command at a time');
  assert.strictEqual(h.queue.busy, true);
  for (let i = 0; i < 4; ++i) await h.answer();
  assert.deepStrictEqual(h.sent, ['menu CA0618', 'filter * iperiod=1..1', 'goto SGD1 1 1', 'rowsel SGD1 2',
                                  'toolbar KITOToolbar1 delete']);
  await h.answer();
  assert.strictEqual(h.queue.busy, false);
  assert.ok(h.idle > 0);
});

test('a command whose answer never came leaves the others their turn', async () => {
  const h = harness({answerAtOnce: false});
  h.queue.push('menu CA0618');
  h.queue.push('close');
  await h.answer(false);
  assert.deepStrictEqual(h.sent, ['menu CA0618', 'close']);
  await h.answer();
  assert.strictEqual(h.queue.busy, false);
});

test('a send that throws leaves the others their turn', async () => {
  const sent = [];
  const queue = new Queue(cmd => { sent.push(cmd); if (cmd === 'bad') throw new Error('gone'); });
  queue.push('bad');
  queue.push('good');
  await new Promise(r => setImmediate(r));
  await new Promise(r => setImmediate(r));
  assert.deepStrictEqual(sent, ['bad', 'good']);
});

test('the page\'s size: a newer size replaces one not yet sent, and a size waits behind a click', async () => {
  const h = harness({answerAtOnce: false});
  h.queue.push('menu CA0619');
  h.queue.area('area 15000 9000');
  h.queue.area('area 12000 9000');
  await h.answer();
  await h.answer();
  assert.deepStrictEqual(h.sent, ['menu CA0619', 'area 12000 9000']);
  // A size given while a click waits to be told apart does not decide it: the second click still
  // makes the double click.
  h.queue.click('dblclick G 1 1', 'goto G 1 1', 'dblclick G 1 1');
  h.queue.area('area 11000 9000');
  h.queue.click('dblclick G 1 1', 'goto G 1 1', 'dblclick G 1 1');
  await h.answer();
  await h.answer();
  assert.deepStrictEqual(h.sent.slice(2), ['dblclick G 1 1', 'area 11000 9000']);
  // A size on its way is not replaced: the one measured while it runs follows it.
  h.queue.area('area 10000 9000');
  h.queue.area('area 9000 9000');
  assert.deepStrictEqual(h.sent.slice(4), ['area 10000 9000']);
  await h.answer();
  await h.answer();
  assert.deepStrictEqual(h.sent.slice(4), ['area 10000 9000', 'area 9000 9000']);
  assert.strictEqual(h.queue.busy, false);
});

// A press on a control that the commands before it may enable: its command is decided once they
// are answered, in its place in the line, before what the person did after it.
test('a gesture decided later keeps its place and is decided only once those before it are answered', async () => {
  const h = harness({answerAtOnce: false});
  let enabled = false, asked = 0;
  h.queue.push('set Text1 500101');
  h.queue.later(() => { ++asked; return enabled ? 'toolbar Toolbar2 refer' : null; });
  h.queue.push('click Command2');
  assert.deepStrictEqual(h.sent, ['set Text1 500101']);
  assert.strictEqual(asked, 0, 'not decided while the typed value runs');
  enabled = true;  // the typed value's answer enables it
  await h.answer();
  assert.deepStrictEqual(h.sent, ['set Text1 500101', 'toolbar Toolbar2 refer']);
  await h.answer();
  assert.deepStrictEqual(h.sent, ['set Text1 500101', 'toolbar Toolbar2 refer', 'click Command2']);
  await h.answer();
  // Still disabled once answered, or failing to decide: nothing is sent, the next command follows.
  h.queue.push('set Text1 1001');
  h.queue.later(() => null);
  h.queue.later(() => { throw new Error('gone'); });
  h.queue.push('click Command1');
  await h.answer();
  assert.deepStrictEqual(h.sent.slice(3), ['set Text1 1001', 'click Command1']);
  await h.answer();
  assert.strictEqual(h.queue.busy, false);
  assert.strictEqual(asked, 1);
});

test('a window left incomplete sends nothing', async () => {
  const h = harness();
  h.queue.push(null);
  h.queue.push(undefined);
  await h.after(0);
  assert.deepStrictEqual(h.sent, []);
  assert.strictEqual(h.queue.busy, false);
});

test('the page shows it is busy from a click until the last answer', async () => {
  const h = harness({answerAtOnce: false});
  h.queue.click('dblclick G 1 1', 'goto G 1 1', 'dblclick G 1 1');
  assert.strictEqual(h.busy, 1);
  assert.strictEqual(h.queue.busy, true, 'a click waiting to be told apart');
  await h.after(DOUBLE_CLICK_MS);
  assert.strictEqual(h.queue.busy, true, 'its command on its way');
  await h.answer();
  assert.strictEqual(h.queue.busy, false);
  assert.strictEqual(h.idle, 1);
});

test('a word of a command is quoted as the portal reads it', () => {
  const table = [
    ['510101', '510101'],
    ['', '""'],
    ['机加工 车间', '"机加工 车间"'],
    ['say "hi"', '"say ""hi"""'],
    ['tab\there', '"tab\there"'],
  ];
  for (const [text, want] of table) assert.strictEqual(word(text), want, text);
});

// Leaving the page loses typing while a gesture waits or runs, a cell holds text not sent, or the
// portal marks a row as not stored; otherwise it loses nothing.
test('leaving the page loses typing only while something typed is not stored', async () => {
  const drawn = {value: '150', defaultValue: '150'}, typed = {value: '160', defaultValue: '150'};
  const cases = [
    {name: 'nothing typed', cells: [drawn], marked: 0, busy: false, loses: false},
    {name: 'a cell typed and not left', cells: [drawn, typed], marked: 0, busy: false, loses: true},
    {name: 'a row the portal holds unstored', cells: [drawn], marked: 1, busy: false, loses: true},
    {name: 'a gesture not answered yet', cells: [drawn], marked: 0, busy: true, loses: true},
    {name: 'no cells at all', cells: [], marked: 0, busy: false, loses: false},
  ];
  for (const c of cases) {
    const h = harness({answerAtOnce: false});
    if (c.busy) h.queue.push('cell sgdData 2 6 160');
    assert.strictEqual(losesTyping(h.queue, c.cells, c.marked), c.loses, c.name);
    if (c.busy) {
      await h.answer();
      assert.strictEqual(losesTyping(h.queue, c.cells, c.marked), false, c.name + ', once answered');
    }
  }
});
