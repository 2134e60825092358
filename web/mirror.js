"use strict";
// The program's windows as accessible DOM, for screen readers, touch
// exploration and on-screen keyboards. The program describes its windows
// (WebBackend::describe: role, name, value, states, rectangle) whenever the
// description changes; this file keeps one transparent element over each
// described window or menu item, so that the browser's accessibility tree
// holds the menus, fields, buttons and texts the canvas only shows. It knows
// no window of the program: only roles, and the ids the description gives.
//
// What assistive technology does to an element goes back to the program as
// an action on its node (a button or menu item clicked, a text box focused),
// which the program carries out as the click a person would make there. The
// browser's focus follows the program's: the element of the focused window
// (or of the lit menu item) takes it. Text typed into a text box, by a
// keyboard, an on-screen keyboard or an input method, goes to the program.
//
// The layer takes no pointer input (pointer-events: none): clicks, taps and
// drags reach the canvas underneath as before. Accessibility hit tests
// (touch exploration) still find the elements.
window.CalculMirror = (() => {
  // As WebBackend.cpp's NodeAction.
  const ACTIVATE = 1;
  const FOCUS = 2;
  // As AccessibleState in platform/backend/Accessibility.h.
  const FOCUSED = 1, DISABLED = 2, READONLY = 4, ACTIVE = 8, HASPOPUP = 16, EXPANDED = 32;

  const style = `
    #calcul-mirror { position: absolute; pointer-events: none; overflow: hidden; z-index: 1; }
    #calcul-mirror * { position: absolute; box-sizing: border-box; margin: 0; padding: 0; border: 0;
                       background: transparent; color: transparent; outline: none; overflow: hidden;
                       white-space: nowrap; caret-color: transparent; pointer-events: none;
                       font: 16px sans-serif; line-height: 1; }
    #calcul-mirror .calcul-live { width: 1px; height: 1px; clip-path: inset(50%); }`;

  // Where the browser puts the program's text box on a phone: a keyboard
  // with letters, digits, "." "-" and "e" (an operand such as -1.5e3).
  // Numeric keyboards ("decimal", "numeric") lack "e", and some lack "-".
  const inputMode = "text";

  function attach({ canvas, act, typed, key, fallbackFocus, clipboardTarget }) {
    const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    const sheet = document.createElement("style");
    sheet.textContent = style;
    document.head.append(sheet);
    const layer = document.createElement("div");
    layer.id = "calcul-mirror";
    const live = document.createElement("div");
    live.className = "calcul-live";
    live.setAttribute("role", "status");
    live.setAttribute("aria-live", "polite");
    layer.append(live);
    document.body.append(layer);

    let placed = false;
    let nodes = new Map();     // id -> the node as last described
    let elements = new Map();  // id -> its element
    // Set while this file moves the browser's focus to follow the
    // program's, so that the focus event is not sent back as an action.
    let following = false;
    // A text box that took the program's focus outside a user's gesture: on
    // a touch device its keyboard opens only when focused within one.
    let pendingFocus = null;

    // --- place -----------------------------------------------------------
    function place() {
      const box = canvas.getBoundingClientRect();
      layer.style.left = `${box.left + window.scrollX}px`;
      layer.style.top = `${box.top + window.scrollY}px`;
      layer.style.width = `${box.width}px`;
      layer.style.height = `${box.height}px`;
    }
    window.addEventListener("resize", place);
    if (window.ResizeObserver) new ResizeObserver(place).observe(canvas);

    // A node's place inside its parent's, in percent of the parent, so that
    // the layer follows any scale the canvas is shown at.
    function position(element, node, parent) {
      const frame = parent || { x: 0, y: 0, width: canvas.width, height: canvas.height };
      const s = element.style;
      // Set only when changed: most nodes keep their place from one
      // description to the next.
      const set = (property, value) => { if (s[property] !== value) s[property] = value; };
      set("left", `${(100 * (node.x - frame.x)) / frame.width}%`);
      set("top", `${(100 * (node.y - frame.y)) / frame.height}%`);
      set("width", `${(100 * node.width) / frame.width}%`);
      set("height", `${(100 * node.height) / frame.height}%`);
    }

    // --- elements --------------------------------------------------------
    const domId = (id) => `calcul-node-${id}`;
    const isEditable = (element) => element && element.tagName === "INPUT";

    function create(node) {
      let element;
      if (node.role === "textbox") {
        element = document.createElement("input");
        element.type = "text";
        element.inputMode = inputMode;
        element.autocomplete = "off";
        element.setAttribute("autocapitalize", "off");
        element.setAttribute("autocorrect", "off");
        element.spellcheck = false;
        element.addEventListener("beforeinput", onBeforeInput);
        element.addEventListener("input", onInput);
        element.addEventListener("compositionend", onCompositionEnd);
      } else {
        element = document.createElement("div");
        if (node.role !== "text") element.setAttribute("role", node.role);
      }
      if (node.role === "button" || node.role === "menuitem" || node.role === "textbox") element.tabIndex = -1;
      if (node.role === "button" || node.role === "menuitem") element.addEventListener("click", onClick);
      element.id = domId(node.id);
      element.dataset.node = String(node.id);
      return element;
    }

    function setAttribute(element, name, value) {
      if (value === null || value === undefined || value === false) element.removeAttribute(name);
      else if (element.getAttribute(name) !== String(value)) element.setAttribute(name, String(value));
    }

    function update(element, node, parent) {
      position(element, node, parent);
      const states = node.states;
      const labelled = node.labelledBy && nodes.has(node.labelledBy) ? domId(node.labelledBy) : null;
      setAttribute(element, "aria-labelledby", labelled);
      const named = !labelled && node.name && node.role !== "text" && node.role !== "button" &&
                    node.role !== "menuitem";
      setAttribute(element, "aria-label", named ? node.name : null);
      setAttribute(element, "aria-keyshortcuts", node.shortcut || null);
      setAttribute(element, "aria-disabled", (states & DISABLED) ? "true" : null);
      if (node.role === "dialog" || node.role === "alertdialog") {
        setAttribute(element, "aria-modal", "true");
        setAttribute(element, "aria-description", node.description || null);
      }
      if (node.role === "menuitem" && (states & HASPOPUP)) {
        setAttribute(element, "aria-haspopup", "menu");
        setAttribute(element, "aria-expanded", (states & EXPANDED) ? "true" : "false");
      }
      if (node.role === "textbox") {
        element.readOnly = (states & READONLY) !== 0;
        // Not while an input method composes there: its text is not the
        // program's yet.
        if (element.value !== node.value && !(composing && document.activeElement === element)) element.value = node.value;
        const start = Math.min(node.cursor, node.anchor), end = Math.max(node.cursor, node.anchor);
        if (document.activeElement === element && !composing &&
            (element.selectionStart !== start || element.selectionEnd !== end)) {
          element.setSelectionRange(start, end, node.cursor < node.anchor ? "backward" : "forward");
        }
      } else if (node.role === "text" || node.role === "button" || node.role === "menuitem") {
        if (element.textContent !== node.name) element.textContent = node.name;
      }
    }

    // A change of a read-only field (a result) is read out.
    function announce(before, node) {
      if (node.role !== "textbox" || !(node.states & READONLY) || !node.value) return;
      if (before && before.value === node.value) return;
      live.textContent = node.name ? `${node.name} : ${node.value}` : node.value;
    }

    function describe(list) {
      const previous = nodes;
      nodes = new Map(list.map((node) => [node.id, node]));
      const kept = new Map();
      // Parents come before their children in the description.
      for (const node of list) {
        let element = elements.get(node.id);
        const before = previous.get(node.id);
        if (!element || (before && before.role !== node.role)) element = create(node);
        const parentElement = node.parent && kept.get(node.parent);
        const container = parentElement || layer;
        if (element.parentNode !== container || element.previousSibling !== lastChildOf(container, kept)) {
          container.append(element);
        }
        update(element, node, parentElement ? nodes.get(node.parent) : null);
        announce(before, node);
        kept.set(node.id, element);
      }
      for (const [id, element] of elements) if (!kept.has(id)) element.remove();
      elements = kept;
      // The layer follows the canvas by itself (resize, ResizeObserver);
      // placed here only the first time, as reading the canvas's box costs a
      // layout of the page.
      if (!placed) place();
      placed = true;
      followFocus();
      revealChanges();
      // For whoever waits for the mirror to catch up (the page's benchmark).
      layer.dispatchEvent(new Event("calcul-mirror-update", { bubbles: true }));
    }
    // When the active window, an open pull-down or the focused control
    // changes, the page scrolls them into sight, as a browser does a
    // focused field: the window first, then the pull-down, then the
    // control, so that on a small screen the last wins. The lit item of a
    // pull-down is left out: it follows the pointer, and scrolling under a
    // moving pointer would move the item away from it.
    const inMenu = (node) => node.role === "menubar" || node.role === "menu" || node.role === "menuitem";
    let revealed = "";
    function revealChanges() {
      const view = window.calculView;
      if (!view) return;
      let active = null, menu = null, focused = null;
      for (const node of nodes.values()) {
        if ((node.states & ACTIVE) && !active) active = node;
        if (node.role === "menu") menu = node;
        if ((node.states & FOCUSED) && !inMenu(node)) focused = node;
      }
      const targets = [active, menu, focused];
      const key = targets.map((node) => (node ? node.id : "")).join("/");
      if (key === revealed) return;
      revealed = key;
      for (const node of targets)
        if (node) view.revealRect(node.x, canvas.height - (node.y + node.height), node.width, node.height);
    }

    // The element appended last into `container` in this pass, so that an
    // element already in its place is left there (moving a focused element
    // would blur it).
    function lastChildOf(container, kept) {
      let last = container === layer ? live : null;
      for (const element of kept.values()) if (element.parentNode === container) last = element;
      return last;
    }

    // --- focus -----------------------------------------------------------
    function focusedElement() {
      for (const node of nodes.values())
        if ((node.states & FOCUSED) && node.role !== "menubar" && node.role !== "menu")
          return elements.get(node.id) || null;
      return null;
    }
    const hasGesture = () => !navigator.userActivation || navigator.userActivation.isActive;

    function moveFocus(element) {
      following = true;
      try {
        element.focus({ preventScroll: true });
      } finally {
        following = false;
      }
    }
    function followFocus() {
      const element = focusedElement();
      pendingFocus = null;
      if (element) {
        if (document.activeElement === element) return;
        // On a touch device a text box is focused within the tap, so that
        // its keyboard opens (see onPointerUp).
        if (coarse && isEditable(element) && !hasGesture()) {
          pendingFocus = element;
          if (isEditable(document.activeElement)) document.activeElement.blur();
          return;
        }
        moveFocus(element);
        return;
      }
      // The focus is on a window that means nothing to a person (a client):
      // no text box keeps the browser's focus, so a phone's keyboard closes.
      const active = document.activeElement;
      if (active && layer.contains(active)) {
        if (coarse) active.blur();
        else fallbackFocus();
      }
    }
    // At the end of a click or tap the browser's focus is where the
    // program's is, even when the program's did not move (a click in the
    // field that already had it, after the page's focus went elsewhere).
    function onPointerUp(e) {
      const pending = pendingFocus && pendingFocus.isConnected ? pendingFocus : null;
      pendingFocus = null;
      const element = pending || focusedElement();
      if (!element || document.activeElement === element) return;
      // A touch elsewhere opens no keyboard for a field that had the focus.
      if (!pending && e.pointerType !== "mouse" && isEditable(element) && !inside(element, e)) return;
      moveFocus(element);
    }
    function inside(element, e) {
      const box = element.getBoundingClientRect();
      return e.clientX >= box.left && e.clientX < box.right && e.clientY >= box.top && e.clientY < box.bottom;
    }
    window.addEventListener("pointerup", onPointerUp, true);

    // Assistive technology focused a text box the program has not.
    layer.addEventListener("focusin", (e) => {
      if (following) return;
      const node = nodes.get(Number(e.target.dataset && e.target.dataset.node));
      if (node && node.role === "textbox" && !(node.states & FOCUSED)) send(FOCUS, node.id);
    });

    function onClick(e) {
      const node = nodes.get(Number(e.currentTarget.dataset.node));
      if (node) send(ACTIVATE, node.id);
    }
    function send(action, id) {
      // The id in two halves that each fit a 32-bit field.
      act(action, Math.floor(id / 65536), id % 65536);
    }

    // --- typing ----------------------------------------------------------
    let composing = false;
    // What a keyboard types into an element that is not editable (a button,
    // a menu item holding the focus): the program's mnemonics and Space.
    layer.addEventListener("keydown", (e) => {
      if (isEditable(e.target) || e.isComposing || e.ctrlKey || e.altKey || e.metaKey) return;
      if ([...e.key].length !== 1) return;
      // Space would scroll the page; other characters do nothing here.
      if (e.key === " ") e.preventDefault();
      typed(e.key);
      // The key may have moved the focus to a text box (a menu item chosen
      // that opens a dialog), where the browser would type it again.
      typedByKey = e.key;
      setTimeout(() => { typedByKey = null; }, 0);
    });
    let typedByKey = null;
    function onBeforeInput(e) {
      switch (e.inputType) {
        case "insertText":
        case "insertReplacementText":
          if (e.isComposing) return;
          e.preventDefault();
          if (e.data && e.data === typedByKey) typedByKey = null;
          else if (e.data) typed(e.data);
          else if (e.dataTransfer) typed(e.dataTransfer.getData("text/plain"));
          return;
        case "deleteContentBackward":
          e.preventDefault();
          key("Backspace");
          return;
        case "deleteContentForward":
          e.preventDefault();
          key("Delete");
          return;
        case "insertCompositionText":
          composing = true;
          return;
        default:
          // Anything else (a line break, a paste, a cut) is the program's to
          // do from its own keys: the field shows what the program holds.
          if (e.cancelable) e.preventDefault();
      }
    }
    // What the browser changed anyway (input methods whose text cannot be
    // refused) is put back to the program's text.
    // Text inserted without a beforeinput that could be cancelled (what
    // document.execCommand and some input methods do) is typed all the same.
    function onInput(e) {
      if (composing || e.isComposing) return;
      const inserts = e.inputType === "insertText" || e.inputType === "insertReplacementText";
      if (inserts && e.data) {
        if (e.data === typedByKey) typedByKey = null;
        else typed(e.data);
      }
      restore(e.currentTarget);
    }
    function onCompositionEnd(e) {
      composing = false;
      if (e.data) typed(e.data);
      restore(e.currentTarget);
    }
    function restore(element) {
      const node = nodes.get(Number(element.dataset.node));
      if (node && element.value !== node.value) element.value = node.value;
    }

    // The clipboard's events belong to the page's keyboard field, which
    // keeps the program's copy of the clipboard.
    for (const type of ["copy", "cut", "paste"]) {
      layer.addEventListener(type, (e) => {
        e.preventDefault();
        clipboardTarget.dispatchEvent(new ClipboardEvent(type, { clipboardData: e.clipboardData, cancelable: true }));
      });
    }

    return {
      describe,
      // True while the browser's focus is on one of the mirror's elements:
      // keys then go on reaching the program without the keyboard field.
      holdsFocus: () => layer.contains(document.activeElement) && document.activeElement !== layer,
      // A touch device takes no editable focus unasked.
      coarse,
    };
  }

  return { attach };
})();
