// The page's gestures as the portal's commands, sent in the order the person gave them, one at a
// time, none dropped. Kept apart from the DOM so that it is tested as it is.
const commands = (() => {
  'use strict';

  // A word of a portal command: quoted when it holds blanks or double quotes or is empty, a double
  // quote inside written twice (as the portal reads it).
  function word(v) {
    return (v === '' || /[\s"]/.test(v)) ? '"' + v.replace(/"/g, '""') + '"' : v;
  }

  // How long a click on a cell that also takes a double click waits for the second click.
  const DOUBLE_CLICK_MS = 250;

  // The commands waiting for the portal. `send(cmd)` hands one to the portal and returns a promise
  // settled once its answer is drawn; the next is sent only then. A click that may be the first of
  // a double click holds its place in the line until it is known which it was: the same element
  // clicked again within the wait makes it the double click's command; anything else the person
  // does, or the wait running out, makes it a single click. The page's size is no gesture: a size
  // not yet sent gives way to a newer one.
  class Queue {
    constructor(send, options = {}) {
      this.send = send;
      this.wait = options.wait ?? DOUBLE_CLICK_MS;
      this.setTimer = options.setTimer ?? ((f, ms) => setTimeout(f, ms));
      this.clearTimer = options.clearTimer ?? (t => clearTimeout(t));
      this.onBusy = options.onBusy ?? (() => {});  // something waits or runs
      this.onIdle = options.onIdle ?? (() => {});  // nothing waits and nothing runs
      this.waiting = [];   // {cmd} or {later} in order; a click not yet told apart has `undecided`
      this.pending = null; // that click: {cmd, target, timer, undecided}
      this.running = false;
    }

    get busy() { return this.running || this.waiting.length > 0; }

    // A gesture's command. A null command (an answer the person has not completed) sends nothing.
    push(cmd) {
      if (cmd === null || cmd === undefined) return;
      this.decide();
      this.add({cmd});
    }

    // A click on `target` whose command is `cmd`, or `dblcmd` when the next click on the same
    // target comes within the wait.
    click(target, cmd, dblcmd) {
      const p = this.pending;
      if (p && p.target === target) {
        p.cmd = dblcmd;
        this.decide();
        return;
      }
      this.decide();
      const item = {cmd, target, undecided: true};
      item.timer = this.setTimer(() => {
        if (this.pending === item) this.decide();
      }, this.wait);
      this.pending = item;
      this.add(item);
    }

    // A gesture whose command is known only once everything before it is answered and drawn:
    // `decide()` gives it then (null for none). It keeps its place in the line meanwhile.
    later(decide) {
      this.decide();
      this.add({later: decide});
    }

    // The page's size: replaces a size still waiting, else waits behind what is there.
    area(cmd) {
      const queued = this.waiting.find(i => i.area);
      if (queued) { queued.cmd = cmd; return; }
      this.add({cmd, area: true});
    }

    // The click waiting to be told apart was a single click.
    decide() {
      const p = this.pending;
      if (!p) return;
      this.clearTimer(p.timer);
      p.undecided = false;
      this.pending = null;
      this.pump();
    }

    add(item) {
      this.waiting.push(item);
      this.onBusy();
      this.pump();
    }

    pump() {
      if (this.running) return;
      if (!this.waiting.length) { this.onIdle(); return; }
      if (this.waiting[0].undecided) return;
      const item = this.waiting.shift();
      let cmd = item.cmd;
      if (item.later) {
        try {
          cmd = item.later();
        } catch (e) {
          cmd = null;
        }
      }
      if (cmd === null || cmd === undefined) { this.pump(); return; }
      this.running = true;
      let answered;
      try {
        answered = Promise.resolve(this.send(cmd));
      } catch (e) {
        answered = Promise.reject(e);
      }
      // A command that failed on its way leaves the others their turn.
      answered.catch(() => {}).then(() => {
        this.running = false;
        this.pump();
      });
    }
  }

  // Whether leaving the page now would lose something the person typed: a gesture the portal has
  // not answered yet, a grid cell or a box whose typed text was not sent yet (its value differs from
  // the one the page drew), or a row the portal marks as not stored yet.
  function losesTyping(queue, fields, markedRows) {
    return queue.busy || markedRows > 0 || fields.some(c => c.value !== c.defaultValue);
  }

  return {word, Queue, DOUBLE_CLICK_MS, losesTyping};
})();

if (typeof module === 'object' && module.exports) module.exports = commands;
