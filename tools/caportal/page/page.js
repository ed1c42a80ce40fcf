// The portal's page: draws what the portal answers and sends each gesture as the script command it
// stands for, through the queue of commands.js. PAGE holds the session's token and the page's own
// texts in the login's language; fit.fitForms fits each form drawn to its texts.
(() => {
  'use strict';
  const app = document.getElementById('app');
  const word = commands.word;

  // A refusal that came as plain text (not as a page) is said above the form.
  function refused(text) {
    let el = app.querySelector('.refused');
    if (!el) {
      el = document.createElement('div');
      el.className = 'refused';
      const main = app.querySelector('main');
      if (main) main.prepend(el);
      else app.prepend(el);
    }
    el.textContent = PAGE.refused.replace('{0}', text);
  }

  // The page's quit in the line of commands: what was typed before it reaches the portal first, so
  // that the forms' closes ask about it.
  const QUIT = {quit: true};
  // One command to the portal; the page is drawn again from its answer, once the person's hand lets
  // it (see whenFree). Once the portal has ended the page says so and sends nothing more.
  let ended = false;
  function send(cmd) {
    if (ended) return Promise.resolve();
    const quit = cmd === QUIT;
    return fetch(quit ? 'quit' : 'command', {method: 'POST', headers: {'X-Caportal-Token': PAGE.token, 'Content-Type': 'text/plain'},
                                              body: quit ? 'quit' : cmd})
      .then(r => {
        const html = (r.headers.get('Content-Type') || '').indexOf('text/html') === 0;
        if (!quit && cmd.indexOf('area ') === 0 && !r.ok) { areaSent = ''; areaRefused = cmd; }
        return r.text().then(t => new Promise(drawn => whenFree(() => {
          try {
            if (html) draw(t, quit ? null : movedGrid(cmd));
            else refused(r.status + ' ' + t);
          } finally {
            drawn();
          }
        })));
      });
  }
  function draw(t, follow) {
    const had = follow ? currentCellKey(follow) : focusKey(document.activeElement), box = boxOf();
    const typing = typingIn(document.activeElement), asking = app.querySelector('.overlay.quit'), set = windowSet();
    app.innerHTML = t;
    if (app.querySelector('[data-ended]')) { ended = true; return; }
    keepTyping(typing, had);
    windowKept(set);
    // The quit question the person has open stays, unless the portal asks something first.
    if (asking && !app.querySelector('.overlay')) app.append(asking);
    afterDraw();
    refocus(had, box);
  }

  // --- The drawing waits for the person's hand ---
  // Each answer replaces every element of the page. Drawn while a mouse button is held (the typed
  // value that the press sent as it took the focus answered meanwhile), it would take away the
  // control pressed, and the release would click nothing; drawn while a list that a press opened is
  // open, it would close the list unchosen. The drawing waits until the press is done (its click
  // handled) and the list chosen from or left.
  let pressing = false, openList = null;
  const waitingDraws = [];
  function whenFree(paint) {
    if (pressing || openList) waitingDraws.push(paint);
    else paint();
  }
  function letDraw() {
    if (!pressing && !openList) waitingDraws.splice(0).forEach(d => d());
  }
  // A press on a control or a box that was disabled, while commands the page sent before it may
  // enable it (the typed value it sent as it took the focus): once they are answered, the control is
  // clicked, the box takes the focus, if they are enabled then. On a desktop the form would have taken
  // each key as it was typed, the control enabled already.
  let disabledPress = null, clickedCell = null;
  const disabledPressed = t => {
    const c = t && t.closest('[data-cmd], input, select, textarea');
    return c && c.disabled && app.contains(c) ? c : null;
  };
  document.addEventListener('pointerdown', e => {
    const t = e.target instanceof Element ? e.target : null;
    const list = t && t.closest('select');
    pressing = true;
    openList = list && app.contains(list) && !list.multiple && list.size <= 1 ? list : null;
    disabledPress = disabledPressed(t);
    // A grid's cell clicked takes the keyboard's focus, as the grid does.
    const td = t && t.closest('div.grid td.ro[data-cmd]');
    if (td && !td.hasAttribute('tabindex')) td.tabIndex = -1;
    // A click into a grid's cell makes it the one the keys work in, its text selected; a click into
    // the cell that has the focus already begins its edit where it points, as in the grid.
    const cell = t && t.closest('div.grid td.edit > input');
    clickedCell = cell && cell !== document.activeElement ? cell : null;
    if (cell && !clickedCell) cellInEdit(cell, true);
  }, true);
  document.addEventListener('pointerup', e => {
    const c = disabledPress;
    disabledPress = null;
    const t = e.target instanceof Element ? e.target : null;
    const key = c && disabledPressed(t) === c && queue.busy ? focusKey(c) : null;
    if (key)
      queue.later(() => {
        const again = (frontLayer() || app).querySelector(key);
        if (!usable(again)) return null;
        if (again.dataset.cmd) return again.dataset.cmd;
        again.focus();
        return null;
      });
    // The click comes right after the release.
    setTimeout(() => { pressing = false; letDraw(); }, 0);
  }, true);
  document.addEventListener('pointercancel', () => { pressing = false; disabledPress = null; letDraw(); }, true);
  // The list is closed by its choice, by leaving it, or by a key once the page has the keys again.
  const listClosed = () => { if (openList) { openList = null; setTimeout(letDraw, 0); } };
  document.addEventListener('change', e => { if (e.target === openList) listClosed(); });
  document.addEventListener('focusout', e => { if (e.target === openList) listClosed(); }, true);
  document.addEventListener('keydown', listClosed, true);
  window.addEventListener('blur', () => { pressing = false; listClosed(); letDraw(); });

  // A text being typed when an answer is drawn stays, its box kept as it is (the browser then sends
  // it when it is left, as any typed text): the focused box that took typing since it last sent.
  const typedSince = new WeakSet();
  document.addEventListener('input', e => { if (e.target.matches && e.target.matches('input, textarea')) typedSince.add(e.target); }, true);
  document.addEventListener('change', e => typedSince.delete(e.target), true);
  function typingIn(el) {
    return el && app.contains(el) && typedSince.has(el) ? el : null;
  }
  // What the person set in a window of the suite not answered yet (its fields, its search, the rows
  // picked) stays when the same window is drawn again.
  function windowSet() {
    const f = app.querySelector('.overlay form.window');
    return f && {box: boxOf(), fields: [...f.querySelectorAll('[data-key], input.search')].map(el => [focusKey(el), el.value]),
                 picks: new Map([...f.querySelectorAll('input[name=pick]')].map(p => [p.value, p.checked]))};
  }
  function windowKept(set) {
    const f = set && boxOf() === set.box && app.querySelector('.overlay form.window');
    if (!f) return;
    for (const [key, value] of set.fields) {
      const el = key && app.querySelector(key);
      if (el) el.value = value;
    }
    f.querySelectorAll('input[name=pick]').forEach(p => { if (set.picks.has(p.value)) p.checked = set.picks.get(p.value); });
  }
  function keepTyping(typing, key) {
    const now = typing && key && app.querySelector(key);
    if (!now || now.tagName !== typing.tagName || now.type !== typing.type) return;
    const from = typing.selectionStart, to = typing.selectionEnd;
    for (const a of [...typing.attributes]) if (!now.hasAttribute(a.name)) typing.removeAttribute(a.name);
    for (const a of [...now.attributes]) typing.setAttribute(a.name, a.value);
    if (typing.tagName === 'TEXTAREA') typing.defaultValue = now.defaultValue;
    now.replaceWith(typing);
    if (!typing.disabled && !typing.readOnly) {
      typing.focus({preventScroll: true});
      try { typing.setSelectionRange(from, to); } catch (e) { /* a box without a selection */ }
    }
  }

  const queue = new commands.Queue(send, {
    onBusy: () => { document.body.style.cursor = 'wait'; },
    onIdle: () => { document.body.style.cursor = ''; },
  });

  // The page's area for the forms, in twips (15 to a pixel): below the strip of open forms, as
  // wide as the main column, less a form's caption and the portal's toolbar above it. Handed to the
  // queue when it changes (a newer size replaces one still waiting there); the forms lay themselves
  // out in it.
  // A size the portal refused is sent again only once the window's size changes.
  let areaSent = '', areaRefused = '', areaTimer = null;
  function area(resized) {
    const main = app.querySelector('main');
    if (!main) return;
    const strip = app.querySelector('.forms');
    const top = (strip ? strip.getBoundingClientRect().bottom : main.getBoundingClientRect().top) + window.scrollY;
    const w = Math.max(320, main.clientWidth - 16), h = Math.max(240, window.innerHeight - top - 16 - 50);
    const cmd = 'area ' + Math.round(w) * 15 + ' ' + Math.round(h) * 15;
    if (cmd === areaSent || (cmd === areaRefused && !resized)) return;
    areaSent = cmd;
    queue.area(cmd);
  }
  window.addEventListener('resize', () => { clearTimeout(areaTimer); areaTimer = setTimeout(() => area(true), 250); });

  // A window's answer as the script command it stands for; null while the person has not
  // completed it (what is missing is then said in the window).
  function answerOf(f) {
    const a = f.dataset.answer, style = f.dataset.style;
    if (style === 'rows') {
      const picks = [...f.querySelectorAll('input[name=pick]')];
      if (!picks.length) return a + ' ' + (f.dataset.all || 'cancel');
      const v = picks.filter(p => p.checked).map(p => p.value);
      if (v.length) return a + ' ' + word(v.join(','));
      const typed = f.querySelector('input.search');
      if (typed && typed.value.trim()) return a + ' ' + word(typed.value.trim());
      if (f.dataset.none) {
        let n = f.querySelector('.none');
        if (!n) { n = document.createElement('div'); n.className = 'none'; f.prepend(n); }
        n.textContent = f.dataset.none;
      }
      return null;
    }
    const fields = [...f.querySelectorAll('[data-key]')];
    if (style === 'file') {
      // A name without an extension takes the chosen format's; one with an extension decides itself.
      const name = f.querySelector('[data-key=save]'), format = f.querySelector('[data-key=format]');
      let n = name ? name.value.trim() : '';
      if (!n) return null;
      if (format && format.value && !/\.[^./\\]+$/.test(n)) n += '.' + format.value;
      return a + ' ' + word(n);
    }
    if (style === 'value') return a + ' ' + word(fields.length ? fields[0].value : '');
    const words = [];
    fields.forEach(el => {
      if (el.dataset.part === 'hi') return;
      let v = el.value;
      if (el.dataset.part === 'lo') {
        const hi = fields.find(x => x.dataset.key === el.dataset.key && x.dataset.part === 'hi');
        v += '..' + (hi ? hi.value : '');
      }
      words.push(word(el.dataset.key + '=' + v));
    });
    return a + (words.length ? ' ' + words.join(' ') : '');
  }

  // --- The keyboard over boxes and dialogs, as on a desktop ---
  // Each answer draws the page again: an element is found again by what it sends (its command),
  // or by its control's name and a grid cell's row and column.
  function focusKey(el) {
    if (!el || el === document.body || !app.contains(el)) return null;
    const q = v => '"' + CSS.escape(v) + '"';
    if (el.dataset.cmd) return '[data-cmd=' + q(el.dataset.cmd) + ']';
    const td = el.closest('td[data-r]'), named = el.closest('[data-name]');
    if (td && named) return '[data-name=' + q(named.dataset.name) + '] td[data-r=' + q(td.dataset.r) + '][data-c=' + q(td.dataset.c) + ']' +
                            (el === td ? '' : ' input');
    if (el.dataset.name) return '[data-name=' + q(el.dataset.name) + ']';
    if (el.dataset.key) return '.overlay [data-key=' + q(el.dataset.key) + ']' + (el.dataset.part ? '[data-part=' + q(el.dataset.part) + ']' : '');
    if (el.matches('form.command input')) return 'form.command input';
    if (el.matches('form.window input.search')) return 'form.window input.search';
    return null;
  }
  const frontLayer = () => {
    const layers = app.querySelectorAll('.overlay');
    return layers.length ? layers[layers.length - 1] : null;
  };
  const usable = el => el && !el.disabled && el.getClientRects().length > 0;
  const first = (root, css) => [...root.querySelectorAll(css)].find(usable);
  // Where a box or dialog takes the keys: a box's default button, a window's or dialog's first
  // field (else its default or first button).
  function entryOf(layer) {
    const d = layer.firstElementChild;
    if (!d) return null;
    if (d.matches('.dialog[data-kind=msgbox], .dialog[data-kind=quit]')) return first(d, 'button.default') || first(d, 'button');
    const field = 'input:not([type=hidden]):not([readonly]), select, textarea';
    if (d.matches('.dialog')) return first(d, 'form ' + field.replace(/, /g, ', form ')) || first(d, 'button[type=submit]') || first(d, 'button');
    return first(d, '.inside ' + field.replace(/, /g, ', .inside ')) || first(d, 'button.default') || first(d, 'button.ctl');
  }
  // Which box or dialog is in front ('' for the page itself): the same one drawn again keeps the
  // field the person is in.
  function boxOf() {
    const layer = frontLayer(), d = layer && layer.firstElementChild;
    return d ? (d.dataset.form || d.dataset.kind || '') + '\n' + (d.matches('.dialog') ? d.textContent : '') : '';
  }
  // What a box or dialog covered (the page, or a dialog under a box it asks) and where the focus
  // was in it, the innermost last: the focus goes back there once it is answered.
  const covered = [];
  function refocus(had, boxBefore) {
    const box = boxOf(), front = frontLayer() || app, active = document.activeElement;
    let back = had;
    if (box !== boxBefore) {
      const i = covered.map(c => c.box).lastIndexOf(box);
      if (i >= 0) {
        back = covered[i].had;
        covered.length = i;
      } else {
        back = null;
        covered.push({box: boxBefore, had});
        if (covered.length > 32) covered.shift();
      }
    }
    // The cell in its edit took the focus already.
    if (active && active !== document.body && front.contains(active)) return;
    const again = back && front.querySelector(back);
    if (usable(again)) {
      again.focus({preventScroll: true});
      if (again.closest('div.grid')) again.scrollIntoView({block: 'nearest', inline: 'nearest'});
      return;
    }
    const entry = front === app ? null : entryOf(front);
    if (entry) entry.focus({preventScroll: true});
  }
  // What Esc answers in a layer: the box's Cancel (or its only button), the window's Cancel, the
  // dialog's cancel button (else its close, as the window's own close box).
  function cancelOf(layer) {
    const d = layer.firstElementChild;
    if (!d) return null;
    if (d.matches('.dialog[data-kind=quit]')) return d.querySelector('[data-quitno]');
    if (d.matches('.dialog[data-kind=msgbox]')) {
      const buttons = [...d.querySelectorAll('button[data-cmd]')];
      return d.querySelector('button[data-cmd="answer Cancel"]') || (buttons.length === 1 ? buttons[0] : null);
    }
    if (d.matches('.dialog')) return d.querySelector('button[data-cmd$=" cancel"]');
    return [...d.querySelectorAll('button.ctl')].find(b => usable(b) && b.textContent.trim() === PAGE.cancel) || null;
  }
  // What Enter answers in a layer, from a field that does not take it itself.
  function defaultOf(layer) {
    const d = layer.firstElementChild;
    if (!d) return null;
    if (d.matches('.dialog[data-kind=msgbox], .dialog[data-kind=quit]')) return d.querySelector('button.default');
    if (d.matches('.dialog')) return d.querySelector('button[type=submit]');
    return first(d, 'button.ctl.default') || [...d.querySelectorAll('button.ctl')].find(b => usable(b) && b.textContent.trim() === PAGE.ok) || null;
  }
  document.addEventListener('keydown', e => {
    if ((e.key !== 'Enter' && e.key !== 'Escape') || e.altKey || e.ctrlKey || e.metaKey || e.defaultPrevented) return;
    const layer = frontLayer();
    if (!layer) return;
    const t = e.target, inLayer = layer.contains(t);
    if (e.key === 'Escape') {
      // A cell in its edit, or typed into, takes its Esc first (below).
      if (inLayer && (layer.querySelector('.grid td.editing input') ||
                      (t.closest('.grid td.edit input') && t.value !== t.defaultValue))) return;
    } else {
      // A button, a grid's cell and a text of several lines take their own Enter.
      if (inLayer && (t.matches('button, a, textarea, .grid td.edit input, .grid td[data-r]') || e.repeat)) {
        if (e.repeat) e.preventDefault();
        return;
      }
    }
    e.preventDefault();
    if (layer.dataset.answered || e.repeat) return;
    const b = e.key === 'Escape' ? cancelOf(layer) : defaultOf(layer);
    // A typed value reaches the portal before the answer that follows it.
    if (inLayer && t.matches('input, select')) t.blur();
    if (b && usable(b)) {
      if (!layer.querySelector(':scope>div.form')) layer.dataset.answered = '1';
      b.click();
    } else if (e.key === 'Escape' && layer.querySelector(':scope>div.form')) {
      queue.push('close ' + commands.word(layer.querySelector(':scope>div.form').dataset.form));
    }
  });
  // While a box or dialog is open the keys stay in it: the focus that leaves it for the page
  // behind comes back to it.
  document.addEventListener('focusin', e => {
    const layer = frontLayer();
    if (!layer || layer.contains(e.target)) return;
    const entry = entryOf(layer);
    if (entry) entry.focus({preventScroll: true});
  });

  // The portal ends only once the person says so, asked in the login's language.
  let quitReturn = null;
  function askQuit() {
    if (app.querySelector('.overlay.quit')) return;
    quitReturn = document.activeElement;
    const el = (tag, cls, text) => {
      const x = document.createElement(tag);
      if (cls) x.className = cls;
      if (text !== undefined) x.textContent = text;
      return x;
    };
    const o = el('div', 'overlay quit'), d = el('div', 'dialog'), b = el('div', 'buttons');
    d.dataset.kind = 'quit';
    const yes = el('button', '', PAGE.quit.yes), no = el('button', 'default', PAGE.quit.no);
    yes.dataset.quityes = '';
    no.dataset.quitno = '';
    b.append(yes, no);
    d.append(el('div', 'title', PAGE.quit.title), el('div', 'prompt', PAGE.quit.ask), b);
    o.append(d);
    app.append(o);
    placeOffer();
    no.focus();
  }

  // The offer of written files covers nothing of a dialog: while one is open the offer stands in
  // its layer, in the room the dialog leaves in the window (below it, above it, to its right or
  // left); where none is left, below the dialog, the layer scrolling to it.
  const GAP = 8;
  function placeOffer() {
    const w = app.querySelector('.written'), layers = app.querySelectorAll('.overlay');
    if (!w || !layers.length) return;
    const layer = layers[layers.length - 1], d = layer.firstElementChild;
    layer.append(w);
    w.classList.add('beside');
    w.style.left = w.style.top = w.style.maxWidth = '';
    if (!d || d === w) return;
    const r = d.getBoundingClientRect(), vw = layer.clientWidth, vh = layer.clientHeight;
    const rooms = [
      {l: GAP, t: r.bottom + GAP, w: vw - 2 * GAP, h: vh - r.bottom - 2 * GAP, at: (b, room) => room.t},
      {l: GAP, t: GAP, w: vw - 2 * GAP, h: r.top - 2 * GAP, at: (b, room) => room.t + room.h - b.height},
      {l: r.right + GAP, t: GAP, w: vw - r.right - 2 * GAP, h: vh - 2 * GAP, at: () => Math.max(GAP, r.top)},
      {l: GAP, t: GAP, w: r.left - 2 * GAP, h: vh - 2 * GAP, at: () => Math.max(GAP, r.top)},
    ];
    for (const room of rooms) {
      if (room.w < 160 || room.h < 24) continue;
      w.style.maxWidth = Math.min(480, room.w) + 'px';
      const b = w.getBoundingClientRect();
      if (b.width > room.w + 0.5 || b.height > room.h + 0.5) continue;
      w.style.left = room.l + room.w - b.width + 'px';
      w.style.top = Math.min(room.at(b, room), room.t + room.h - b.height) + 'px';
      return;
    }
    w.classList.remove('beside');
    w.style.maxWidth = '';
  }

  // A dialog keeps its place while it is open: drawn again (its next step, a text of it grown), it
  // stands where it stood, as far as the window lets it. A box asked over it leaves that place be.
  let kept = null;
  const frontDialog = () => {
    const layers = app.querySelectorAll('.overlay');
    return layers.length ? layers[layers.length - 1].querySelector(':scope>div.form') : undefined;
  };
  function keepPlace() {
    const d = frontDialog();
    if (d === undefined) kept = null;
    if (!d || !kept || kept.form !== d.dataset.form) return;
    const layer = d.parentElement;
    const left = Math.max(0, Math.min(kept.left, layer.clientWidth - d.offsetWidth));
    const top = Math.max(0, Math.min(kept.top, layer.clientHeight - d.offsetHeight));
    d.style.margin = top + 'px auto auto ' + left + 'px';
  }
  // Where the dialog stands once the offer found its place.
  function keptPlace() {
    const d = frontDialog();
    if (d) kept = {form: d.dataset.form, left: d.offsetLeft, top: d.offsetTop};
  }

  // After each drawing: every control fits its text; a grid's fixed rows stay in view while its
  // rows scroll, each sticking below those above it; an offer of written files that the person
  // dismissed stays away.
  const dismissed = new Set();
  let offerAbove = false;
  function afterDraw() {
    fit.fitForms(app);
    app.querySelectorAll('div.grid[data-name]').forEach(tabStop);
    app.querySelectorAll('form.window input.search').forEach(el => { if (el.value) searchRows(el); });
    // A grid cell in its edit takes the typing at once, unless a question is asked over it.
    const layers = app.querySelectorAll('.overlay'), front = layers.length ? layers[layers.length - 1] : app;
    const editing = front.querySelector('.grid td.editing input');
    if (editing) { editing.focus(); editing.setSelectionRange(editing.value.length, editing.value.length); }
    const w = app.querySelector('.written');
    if (w && dismissed.has(w.dataset.jobs)) w.remove();
    keepPlace();
    placeOffer();
    keptPlace();
    app.querySelectorAll('.grid table').forEach(t => {
      let top = 0;
      t.querySelectorAll('tr.fixed').forEach(r => {
        r.querySelectorAll('th').forEach(h => { h.style.top = top + 'px'; });
        top += r.offsetHeight;
      });
    });
    // The offer at the page's top takes its room from the forms' area (measured while no layer is
    // over the page).
    if (!app.querySelector('.overlay')) {
      const above = !!app.querySelector('main>.written');
      if (above !== offerAbove) { offerAbove = above; area(); }
    }
  }

  // A row of a window's list is picked by a click anywhere on it; a double click also confirms.
  const pickBox = tr => [...tr.closest('form').querySelectorAll('input[name=pick]')].find(p => p.value === tr.dataset.code);
  app.addEventListener('click', e => {
    const tr = e.target.closest('form.window tr[data-code]');
    if (!tr || e.target.matches('input')) return;
    const box = pickBox(tr);
    if (box) box.checked = box.type === 'radio' ? true : !box.checked;
  });
  app.addEventListener('dblclick', e => {
    const tr = e.target.closest('form.window tr[data-code]');
    if (!tr) return;
    const box = pickBox(tr);
    if (box && box.type === 'radio') { box.checked = true; queue.push(answerOf(tr.closest('form'))); }
  });
  // A list's search box shows the rows holding its text; a window that opens with a text there
  // (what was typed before it) shows those rows at once.
  function searchRows(el) {
    const t = el.value.trim().toLowerCase();
    el.closest('form').querySelectorAll('tr[data-code]').forEach(tr => {
      tr.hidden = t !== '' && tr.textContent.toLowerCase().indexOf(t) < 0;
    });
  }
  app.addEventListener('input', e => {
    if (e.target.matches('form.window input.search')) searchRows(e.target);
  });
  app.addEventListener('click', e => {
    if (e.target.closest('[data-quit]')) { askQuit(); return; }
    if (e.target.closest('[data-quitno]')) {
      const o = app.querySelector('.overlay.quit');
      if (o) {
        const w = o.querySelector('.written');
        if (w) {
          w.classList.remove('beside');
          w.style.left = w.style.top = w.style.maxWidth = '';
          app.querySelector('main').prepend(w);
        }
        o.remove();
        if (quitReturn && quitReturn.isConnected) quitReturn.focus({preventScroll: true});
      }
      return;
    }
    if (e.target.closest('[data-quityes]')) {
      // The forms still open close as their close boxes do, each asking what its close asks; one
      // that stays open keeps the portal, drawn as the quit left it.
      const o = app.querySelector('.overlay.quit');
      if (o) o.remove();
      queue.push(QUIT);
      return;
    }
    if (e.target.closest('[data-dismiss]')) {
      const w = e.target.closest('.written');
      dismissed.add(w.dataset.jobs);
      w.remove();
      if (offerAbove) { offerAbove = false; area(); }
      return;
    }
    const el = e.target.closest('[data-cmd]');
    if (!el || el.disabled) return;
    e.preventDefault();
    // A shift-click reaches the selection to here; a cell that takes a double click waits for it.
    if (e.shiftKey && el.dataset.shiftcmd) queue.push(el.dataset.shiftcmd);
    else if (el.dataset.dblcmd) queue.click(el.dataset.dblcmd, el.dataset.cmd, el.dataset.dblcmd);
    else queue.push(el.dataset.cmd);
  });
  // Esc does what the key does on the form: a grid cell in its edit (a refused text in it) is left,
  // the portal drawing it again with its stored value. A cell whose typing the portal has not seen
  // yet takes back what it showed.
  app.addEventListener('keydown', e => {
    if (e.key !== 'Escape') return;
    const layers = app.querySelectorAll('.overlay'), front = layers.length ? layers[layers.length - 1] : app;
    if (front.querySelector('.grid td.editing input')) {
      e.preventDefault();
      queue.push('key 27');
      return;
    }
    const input = e.target.closest && e.target.closest('.grid td.edit input');
    if (input && input.value !== input.defaultValue) {
      e.preventDefault();
      input.value = input.defaultValue;
      cellInEdit(input, false);
    }
  });
  app.addEventListener('change', e => {
    const el = e.target;
    if (!el.dataset || el.dataset.set === undefined || el.tagName === 'FORM') return;
    queue.push(el.dataset.set + ' ' + word(el.value));
  });
  app.addEventListener('submit', e => {
    e.preventDefault();
    if (e.target.classList.contains('window')) { queue.push(answerOf(e.target)); return; }
    const f = e.target, v = f.elements.value.value;
    queue.push(f.dataset.set === '' ? v : f.dataset.set + ' ' + v);
  });
  // Closing or reloading the tab while something typed is not stored yet asks first (the browser's
  // own question): the text of a cell or box not left yet is lost with the page, and a row the
  // portal holds unstored is stored only when it is left or saved.
  window.addEventListener('beforeunload', e => {
    if (ended) return;
    const marked = app.querySelectorAll('.grid tr.unstored, .grid td.editing').length;
    const typed = app.querySelectorAll('input[data-set]:not([type=checkbox]):not([type=radio]):not([type=date]), textarea[data-set]');
    if (!commands.losesTyping(queue, [...typed], marked)) return;
    e.preventDefault();
    e.returnValue = '';
  });
  // --- The keyboard in a grid, as the grid control takes it ---
  // A grid is one stop of Tab: its current cell (and that cell's browse button). The arrows move
  // the current cell over the cells a click reaches, stopping at the edges: the portal moves it
  // (`move`, the grid's leave, row check and enter, no click) and the focus follows it. A cell the
  // keys reached, or a click, shows its text selected: typing replaces it and begins the edit, Enter
  // begins the edit at its end. A cell in its edit (typed into, clicked into again, begun by Enter,
  // or put there by the form) keeps the arrows for its text; Enter ends the edit and stores it (the
  // browser sends the text changed), Esc gives back what it showed.
  const ARROWS = {ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0]};
  const reached = td => td && (td.matches('td.edit') || td.matches('td.ro[data-cmd]')) ? td : null;
  function tabStop(grid) {
    grid.querySelectorAll('td[data-r] input, td[data-r] button.browse').forEach(el => { el.tabIndex = -1; });
    const td = grid.querySelector('td.current') || [...grid.querySelectorAll('td[data-r]')].find(reached);
    if (!reached(td)) return;
    td.querySelectorAll('input, button.browse').forEach(el => { el.tabIndex = 0; });
    if (td.matches('td.ro')) td.tabIndex = 0;
  }
  // The cell next to `td` by the arrow: in its row, the next one drawn; in its column, the one of
  // the next row that has it. None beyond the edges.
  function nextCell(td, [dr, dc]) {
    if (dc) {
      let n = td;
      do n = dc > 0 ? n.nextElementSibling : n.previousElementSibling; while (n && !n.matches('td[data-r]'));
      return reached(n);
    }
    for (let tr = td.parentElement; (tr = dr > 0 ? tr.nextElementSibling : tr.previousElementSibling);) {
      const n = tr.querySelector(':scope > td[data-r][data-c="' + CSS.escape(td.dataset.c) + '"]');
      if (n) return reached(n);
    }
    return null;
  }
  const gridOf = td => td.closest('div.grid[data-name]').dataset.name;
  // The moves the arrows sent, not answered yet, each with its grid: once one is answered the focus
  // follows the grid's current cell (where the move put it, or left it when the grid refused).
  const keyMoves = [];
  function movedGrid(cmd) {
    const i = keyMoves.findIndex(m => m.cmd === cmd);
    return i < 0 ? null : keyMoves.splice(i, 1)[0].grid;
  }
  const currentCellKey = grid => {
    const g = '[data-name="' + CSS.escape(grid) + '"] td.current';
    return g + '.edit > input, ' + g + '.ro';
  };
  const inEdit = new WeakSet();
  function cellInEdit(input, editing) {
    if (editing) inEdit.add(input);
    else {
      inEdit.delete(input);
      input.select();
    }
  }
  const editingCell = input => inEdit.has(input) || !!input.closest('td.editing') || input.value !== input.defaultValue;
  // A cell the keys reach shows its text selected (one clicked into, once the click is done).
  app.addEventListener('focusin', e => {
    const t = e.target;
    if (t.matches && t.matches('div.grid td.edit > input') && t !== clickedCell && !editingCell(t)) t.select();
  });
  app.addEventListener('input', e => {
    if (e.target.matches && e.target.matches('div.grid td.edit > input')) inEdit.add(e.target);
  });
  app.addEventListener('click', e => {
    const input = clickedCell;
    clickedCell = null;
    if (e.target !== input) return;
    // Text the mouse marked in it is to be edited.
    if (input.selectionStart !== input.selectionEnd && !editingCell(input)) cellInEdit(input, true);
    else if (!editingCell(input)) input.select();
  });
  app.addEventListener('keydown', e => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.defaultPrevented) return;
    const t = e.target, td = t.closest && reached(t.closest('div.grid[data-name] td[data-r]'));
    if (!td || (t !== td && !t.matches('td.edit > input'))) return;
    const input = t === td ? null : t;
    if (ARROWS[e.key] && !e.shiftKey) {
      if (input && editingCell(input)) return;
      e.preventDefault();
      const to = nextCell(td, ARROWS[e.key]);
      if (!to) return;
      const cmd = ['move', word(gridOf(td)), to.dataset.r, to.dataset.c].join(' ');
      keyMoves.push({cmd, grid: gridOf(td)});
      queue.push(cmd);
    } else if (e.key === 'Enter' && input) {
      if (editingCell(input)) {
        // The browser sends a changed text as Enter takes it.
        cellInEdit(input, false);
      } else {
        e.preventDefault();
        cellInEdit(input, true);
        input.setSelectionRange(input.value.length, input.value.length);
      }
    }
  });

  // A right-button drag over a grid is the grid's own: its mouse events select a block of rows
  // (where its form handles them). The rows it passes show tinted while the button is held; once
  // it is let go the drag is sent as one command, from the cell pressed to the row let go on. The
  // browser's own menu does not show over a grid.
  function rightDrags() {
    let drag = null;
    const cellOf = t => {
      const c = t && t.closest && t.closest('div.grid[data-name] [data-r][data-c]');
      return c && (!drag || c.closest('div.grid[data-name]').dataset.name === drag.grid) ? c : null;
    };
    const tint = () => {
      const grid = app.querySelector('div.grid[data-name="' + CSS.escape(drag.grid) + '"]');
      if (!grid) return;
      const lo = Math.min(drag.r, drag.to), hi = Math.max(drag.r, drag.to);
      grid.querySelectorAll('tr').forEach(tr => {
        const c = tr.querySelector('[data-r]');
        tr.classList.toggle('dragged', !!c && +c.dataset.r >= lo && +c.dataset.r <= hi);
      });
    };
    const finish = () => {
      const d = drag;
      drag = null;
      queue.push(['rdrag', word(d.grid), d.r, d.c, d.to].join(' '));
    };
    app.addEventListener('contextmenu', e => {
      if (e.target.closest && e.target.closest('div.grid[data-name]')) e.preventDefault();
    });
    app.addEventListener('mousedown', e => {
      if (e.button !== 2) return;
      const c = cellOf(e.target);
      if (!c) return;
      e.preventDefault();
      drag = {grid: c.closest('div.grid[data-name]').dataset.name, r: +c.dataset.r, c: +c.dataset.c, to: +c.dataset.r};
      tint();
    });
    app.addEventListener('mouseover', e => {
      if (!drag) return;
      // The button let go where the page did not see it (outside the window): the drag ends there.
      if (!(e.buttons & 2)) { finish(); return; }
      const c = cellOf(e.target);
      if (c && +c.dataset.r !== drag.to) { drag.to = +c.dataset.r; tint(); }
    });
    document.addEventListener('mouseup', e => {
      if (e.button !== 2 || !drag) return;
      const c = cellOf(e.target);
      if (c) drag.to = +c.dataset.r;
      finish();
    });
  }

  rightDrags();
  afterDraw();
  refocus(null, '');
  area();
})();
