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
  // One command to the portal; the page is drawn again from its answer. Once the portal has ended
  // the page says so and sends nothing more.
  let ended = false;
  function send(cmd) {
    if (ended) return Promise.resolve();
    const quit = cmd === QUIT;
    return fetch(quit ? 'quit' : 'command', {method: 'POST', headers: {'X-Caportal-Token': PAGE.token, 'Content-Type': 'text/plain'},
                                              body: quit ? 'quit' : cmd})
      .then(r => {
        const html = (r.headers.get('Content-Type') || '').indexOf('text/html') === 0;
        if (!quit && cmd.indexOf('area ') === 0 && !r.ok) { areaSent = ''; areaRefused = cmd; }
        return r.text().then(t => {
          if (html) {
            const had = focusKey(document.activeElement), box = boxOf();
            app.innerHTML = t;
            if (app.querySelector('[data-ended]')) { ended = true; return; }
            afterDraw();
            refocus(had, box);
          } else refused(r.status + ' ' + t);
        });
      });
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
    if (td && named) return '[data-name=' + q(named.dataset.name) + '] td[data-r=' + q(td.dataset.r) + '][data-c=' + q(td.dataset.c) + '] input';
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
    if (usable(again)) { again.focus({preventScroll: true}); return; }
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
      if (inLayer && (t.matches('button, a, textarea, .grid td.edit input') || e.repeat)) {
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
    if (input && input.value !== input.defaultValue) { e.preventDefault(); input.value = input.defaultValue; }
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
  // own question): the text of a cell not left yet is lost with the page, and a row the portal holds
  // unstored is stored only when it is left or saved.
  window.addEventListener('beforeunload', e => {
    if (ended) return;
    const marked = app.querySelectorAll('.grid tr.unstored, .grid td.editing').length;
    if (!commands.losesTyping(queue, [...app.querySelectorAll('.grid td.edit input')], marked)) return;
    e.preventDefault();
    e.returnValue = '';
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
