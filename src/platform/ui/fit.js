// The page's fit step (see FitScript in html.h). A form is drawn by its design's geometry, which was
// made for another font; after each drawing the page measures its own texts and makes room for
// them, moving what the room would cover instead of letting a text lie on it.
//
// A box is {l, t, w, h} in pixels, as a control's inline style places it in its container. The
// arithmetic on boxes is kept apart from the DOM, so that it is tested as it is.
const fit = (() => {
  'use strict';

  const LINE = 14;   // a line of text
  const GAP = 4;     // what a moved control keeps of its distance
  const BROWSE = 16; // a grid cell's browse button

  // Where a control at `box` goes when its neighbour grew from `before` to `after`: what lies to
  // the right of the neighbour on its row moves right, what lies below a control grown down moves
  // down, each keeping up to GAP of its distance. Null when it stays.
  function moved(before, after, box) {
    const oldRight = before.l + before.w, oldBottom = before.t + before.h;
    const right = after.l + after.w, bottom = after.t + after.h;
    if (right > oldRight && box.l >= oldRight - 1 && box.t < bottom - 1 && box.t + box.h > after.t + 1) {
      const want = right + Math.min(GAP, Math.max(0, box.l - oldRight));
      return box.l < want ? {...box, l: want} : null;
    }
    if (bottom > oldBottom && box.t >= oldBottom - 1 && box.l < right - 1 && box.l + box.w > after.l + 1) {
      const want = bottom + Math.min(GAP, Math.max(0, box.t - oldBottom));
      return box.t < want ? {...box, t: want} : null;
    }
    return null;
  }

  // How much a container whose inside is `width` x `height` grows to hold its controls' boxes, GAP
  // to spare; {w: 0, h: 0} when they fit. A control the design put wholly outside (out of sight on
  // purpose, `fitted` false) stays out and asks for nothing.
  function growth(width, height, boxes) {
    let right = 0, bottom = 0;
    for (const b of boxes) {
      if (!b.fitted && (b.l >= width || b.t >= height)) continue;
      right = Math.max(right, b.l + b.w);
      bottom = Math.max(bottom, b.t + b.h);
    }
    const w = right - width, h = bottom - height;
    return {w: w > 1 ? Math.ceil(w + GAP) : 0, h: h > 1 ? Math.ceil(h + GAP) : 0};
  }

  // Whether a control at `box` may grow `by` pixels to its left (a right-aligned text) without
  // leaving its container or coming within GAP of another control on its row.
  function roomLeft(box, by, others) {
    if (box.l - by < 0) return false;
    return !others.some(o => o.t < box.t + box.h - 1 && o.t + o.h > box.t + 1 && o.l < box.l &&
                             o.l + o.w > box.l - by - GAP);
  }

  // Whether a control at `box` that needs `w` pixels grows to its left: a right-aligned text, or a
  // control that would reach out of its container `width` wide (a list at its right edge), where
  // there is room (see roomLeft).
  function growsLeft(box, w, width, rightAligned, others) {
    return (rightAligned || box.l + w > width + 1) && roomLeft(box, w - box.w, others);
  }

  // A grid's columns: each as wide as its design or its widest value, whichever is wider; the
  // table as wide as they are together (only then do the columns keep their widths).
  function columnWidths(design, needed) {
    const widths = design.map((w, i) => Math.ceil(Math.max(w, needed[i] || 0)));
    return {widths, table: widths.reduce((a, b) => a + b, 0)};
  }

  // --- the DOM ---

  const px = v => parseFloat(v) || 0;
  const boxOf = e => ({l: px(e.style.left), t: px(e.style.top), w: px(e.style.width), h: px(e.style.height)});
  const setBox = (e, b) => {
    e.style.left = b.l + 'px'; e.style.top = b.t + 'px'; e.style.width = b.w + 'px'; e.style.height = b.h + 'px';
  };

  // The controls placed in a container; a holder (the controls placed over a control that is no
  // frame) is its owner's shadow and moves with it.
  const placed = c => [...c.children].filter(e => e.classList.contains('ctl') && !e.classList.contains('holder') &&
    !e.classList.contains('line') && !e.classList.contains('status') && e.style.width !== '');
  const holderOf = e => e.dataset.name ? [...e.parentElement.children].find(h => h.dataset.holder === e.dataset.name) : null;

  function fitForms(root) {
    const canvas = document.createElement('canvas').getContext('2d');
    let font = '';
    const fonts = new Map();
    // A text's width in an element's font; the font read once for each kind of element (`kind`).
    const measure = (text, e, kind) => {
      let f = kind && fonts.get(kind);
      if (!f) {
        f = getComputedStyle(e).font;
        if (kind) fonts.set(kind, f);
      }
      if (f !== font) { canvas.font = f; font = f; }
      return canvas.measureText(text).width;
    };

    // Puts a control at a new box; its holder moves and grows with it, and (unless `pushing` is
    // false) what it now covers moves along.
    function place(e, box, pushing) {
      const before = boxOf(e);
      setBox(e, box);
      e.dataset.fit = '1';
      const holder = holderOf(e);
      if (holder) {
        const h = boxOf(holder);
        setBox(holder, {l: h.l + box.l - before.l, t: h.t + box.t - before.t, w: h.w + box.w - before.w,
                        h: h.h + box.h - before.h});
      }
      if (pushing !== false) push(e, before);
    }

    function push(e, before) {
      const after = boxOf(e), container = e.parentElement;
      for (const s of placed(container)) {
        if (s === e) continue;
        const to = moved(before, after, boxOf(s));
        if (to) place(s, to);
      }
      hold(container);
    }

    // A container grows to hold its controls; the form grows last.
    function hold(container) {
      const grow = growth(container.clientWidth, container.clientHeight,
                          placed(container).map(k => ({...boxOf(k), fitted: !!k.dataset.fit})));
      if (!grow.w && !grow.h) return;
      if (container.classList.contains('inside')) {
        const form = container.parentElement;
        if (grow.w) form.style.width = Math.ceil(px(form.style.width) + grow.w) + 'px';
        if (grow.h) form.style.height = Math.ceil(px(form.style.height) + grow.h) + 'px';
        return;
      }
      const owner = container.classList.contains('holder')
        ? [...container.parentElement.children].find(e => e.dataset.name === container.dataset.holder) : container;
      if (!owner || owner.style.width === '') return;
      const b = boxOf(owner);
      place(owner, {...b, w: b.w + grow.w, h: b.h + grow.h});
    }

    function grids(form) {
      for (const grid of form.querySelectorAll('div.grid')) {
        const table = grid.querySelector('table');
        if (!table) continue;
        const cols = [...table.querySelectorAll(':scope>colgroup>col')];
        const needed = cols.map(() => 0);
        for (const tr of table.rows) {
          let i = 0;
          for (const td of tr.cells) {
            if (i >= needed.length) break;
            const input = td.firstElementChild && td.firstElementChild.tagName === 'INPUT' ? td.firstElementChild : null;
            const w = input ? measure(input.value, input, 'input') + 12 + (input.nextElementSibling ? BROWSE : 0)
                            : measure(td.textContent, td, td.tagName + tr.className) + 8;
            needed[i] = Math.max(needed[i], w);
            ++i;
          }
        }
        const {widths, table: width} = columnWidths(cols.map(c => px(c.style.width)), needed);
        cols.forEach((c, i) => { c.style.width = widths[i] + 'px'; });
        table.style.width = width + 'px';
      }
    }

    // A tab strip wraps its captions into rows; the tab's controls move below, a grid or list at
    // its bottom giving up the height.
    function tabs(form) {
      for (const t of form.querySelectorAll('div.tabs')) {
        const row = t.querySelector(':scope>.tabrow');
        const extra = row ? row.offsetHeight - 20 : 0;
        if (extra <= 1) continue;
        const inside = placed(t);
        for (const k of inside) { const b = boxOf(k); place(k, {...b, t: b.t + extra}, false); }
        for (const k of inside) {
          const b = boxOf(k), over = b.t + b.h - t.clientHeight;
          if (over > 1 && k.matches('.grid,.tree,select.list,textarea.text') && b.h - over >= 3 * LINE)
            place(k, {...b, h: b.h - over}, false);
        }
        hold(t);
      }
    }

    // A toolbar narrower than its buttons wraps them onto more rows: it grows down, and what lies
    // below it moves along. The portal's strip above the form does the same, the form's inside
    // moving down under it.
    function toolbars(form) {
      for (const bar of form.querySelectorAll('div.toolbar.ctl')) {
        if (bar.offsetParent === null || bar.style.height === '') continue;
        const need = bar.scrollHeight + (bar.offsetHeight - bar.clientHeight);
        const b = boxOf(bar);
        if (need > b.h + 1) place(bar, {...b, h: need});
      }
      const strip = form.querySelector(':scope>.portalbar'), inside = form.querySelector(':scope>.inside');
      if (!strip || !inside) return;
      const top = strip.offsetTop + strip.offsetHeight, extra = top - px(inside.style.top);
      if (extra > 1) {
        inside.style.top = top + 'px';
        form.style.height = Math.ceil(px(form.style.height) + extra) + 'px';
      }
    }

    function texts(form) {
      const grow = [];
      for (const e of form.querySelectorAll('.ctl')) {
        if (e.offsetParent === null || e.style.width === '') continue;
        const b = boxOf(e), frame = e.getBoundingClientRect().width - e.clientWidth;
        const oneLine = b.h < 2 * LINE;
        let w = 0, h = 0;
        if (e.matches('div.label,label.check,label.option')) {
          if (e.textContent.trim() === '') continue;
          if (oneLine) { e.style.whiteSpace = 'pre'; w = e.scrollWidth + frame + 1; }
          else h = e.scrollHeight + (e.offsetHeight - e.clientHeight);
        } else if (e.matches('button.button')) {
          w = e.scrollWidth + frame + 1;
        } else if (e.matches('select.combo')) {
          const o = e.selectedOptions[0];
          if (o) w = measure(o.textContent, e) + 28 + frame;
        } else if (e.matches('select.list')) {
          for (const o of e.options)
            w = Math.max(w, measure(o.textContent, e) + 8 + frame + (e.scrollHeight > e.clientHeight ? BROWSE : 0));
        } else if (e.matches('fieldset.frame')) {
          const l = e.querySelector(':scope>legend');
          if (l && l.textContent.trim() !== '') w = l.offsetWidth + 2 * 8;
        }
        if (w > b.w + 1 || h > b.h + 1) grow.push([e, Math.ceil(w), Math.ceil(h)]);
      }
      for (const [e, w, h] of grow) {
        const b = boxOf(e);
        if (w > b.w + 1) {
          const by = w - b.w;
          const others = placed(e.parentElement).filter(s => s !== e).map(boxOf);
          if (growsLeft(b, w, e.parentElement.clientWidth, getComputedStyle(e).textAlign === 'right', others))
            place(e, {...b, l: b.l - by, w}, false);
          else place(e, {...b, w});
        } else if (h > b.h + 1) {
          place(e, {...b, h});
        }
      }
    }

    for (const form of root.querySelectorAll('div.form')) {
      grids(form);
      tabs(form);
      texts(form);
      toolbars(form);
    }
  }

  return {fitForms, moved, growth, roomLeft, growsLeft, columnWidths};
})();

if (typeof module === 'object' && module.exports) module.exports = fit;
