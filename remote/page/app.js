'use strict';
// The live view: a whole picture of the run, then the news of it, over one WebSocket.
(function () {
  const token = new URLSearchParams(location.search).get('token') || '';
  const colours = ['#ffd84a', '#5ad1ff', '#ff7b72', '#7ee787', '#d2a8ff', '#ffa657'];
  const view = { columns: [], points: [], newest: null, capacity: 600 };
  const $ = (id) => document.getElementById(id);

  function span(s) {
    s = Math.max(0, Math.floor(s));
    const h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60, x = s % 60;
    return String(h).padStart(2, '0') + ':' + String(m).padStart(2, '0') + ':' + String(x).padStart(2, '0');
  }
  function number(v) {
    if (v === null || v === undefined) return '\u2013';
    if (v !== 0 && (Math.abs(v) >= 1e6 || Math.abs(v) < 1e-3)) return v.toExponential(5);
    return Number(v.toPrecision(6)).toString();
  }
  function clock(t) {
    return new Date(t).toISOString().substring(11, 19);
  }

  function buildTiles() {
    const readout = $('readout'), trends = $('trends');
    readout.replaceChildren();
    trends.replaceChildren();
    view.columns.forEach((c, i) => {
      const tile = document.createElement('div');
      tile.className = 'tile';
      const name = document.createElement('div');
      name.className = 'name';
      name.textContent = c.name;
      const line = document.createElement('div');
      const value = document.createElement('span');
      value.className = 'value';
      value.id = 'value' + i;
      value.textContent = '\u2013';
      const unit = document.createElement('span');
      unit.className = 'unit';
      unit.textContent = c.unit;
      line.append(value, unit);
      tile.append(name, line);
      readout.append(tile);
      const box = document.createElement('div');
      box.className = 'trend';
      const canvas = document.createElement('canvas');
      canvas.id = 'trend' + i;
      canvas.setAttribute('aria-label', 'Trend of ' + c.name);
      box.append(canvas);
      trends.append(box);
    });
  }

  function showStatus(st) {
    $('rows').textContent = st.rows;
    $('rate').textContent = st.rate > 0 ? number(st.rate) + ' /s' : '\u2013';
    $('elapsed').textContent = span(st.elapsed);
    $('left').textContent = st.left === null ? '\u2013' : span(st.left);
    const err = $('error');
    let text = st.error || '';
    if (st.dropped > 0) text += (text ? '\n' : '') + st.dropped + ' readings did not reach this view';
    err.hidden = text === '';
    err.textContent = text;
    $('link').textContent = st.running ? 'running' : 'not running';
  }

  function showValues() {
    if (!view.newest) return;
    view.columns.forEach((c, i) => {
      const el = $('value' + i);
      if (el) el.textContent = number(view.newest[i + 1]);
    });
  }

  function drawTrend(i) {
    const canvas = $('trend' + i);
    if (!canvas) return;
    const w = canvas.clientWidth, h = canvas.clientHeight, dpr = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(w * dpr)) canvas.width = Math.round(w * dpr);
    if (canvas.height !== Math.round(h * dpr)) canvas.height = Math.round(h * dpr);
    const g = canvas.getContext('2d');
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, w, h);
    const pts = view.points.slice();
    if (view.newest && (!pts.length || pts[pts.length - 1][0] < view.newest[0])) pts.push(view.newest);
    const left = 58, right = 8, top = 18, bottom = 20;
    g.fillStyle = '#aab';
    g.font = '12px system-ui, sans-serif';
    const c = view.columns[i];
    g.fillText(c.name + (c.unit ? ' [' + c.unit + ']' : ''), left, 12);
    if (pts.length < 1) return;
    let lo = Infinity, hi = -Infinity;
    for (const p of pts) {
      const v = p[i + 1];
      if (v === null) continue;
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
    }
    if (!isFinite(lo)) return;
    if (hi === lo) { hi += Math.abs(hi) * 0.01 || 1; lo -= Math.abs(lo) * 0.01 || 1; }
    const t0 = pts[0][0], t1 = Math.max(pts[pts.length - 1][0], t0 + 1000);
    const x = (t) => left + (t - t0) / (t1 - t0) * (w - left - right);
    const y = (v) => top + (hi - v) / (hi - lo) * (h - top - bottom);
    g.strokeStyle = '#333a44';
    g.lineWidth = 1;
    g.beginPath();
    for (let k = 0; k <= 4; ++k) {
      const yy = top + k / 4 * (h - top - bottom);
      g.moveTo(left, yy);
      g.lineTo(w - right, yy);
      g.fillText(number(hi - k / 4 * (hi - lo)), 2, yy + 4);
    }
    g.stroke();
    g.fillText(clock(t0), left, h - 4);
    const end = clock(t1);
    g.fillText(end, w - right - g.measureText(end).width, h - 4);
    g.strokeStyle = colours[i % colours.length];
    g.lineWidth = 1.5;
    g.beginPath();
    let started = false;
    for (const p of pts) {
      const v = p[i + 1];
      if (v === null) { started = false; continue; }
      if (!started) { g.moveTo(x(p[0]), y(v)); started = true; } else g.lineTo(x(p[0]), y(v));
    }
    g.stroke();
  }

  let drawPending = false;
  function redraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => {
      drawPending = false;
      view.columns.forEach((_, i) => drawTrend(i));
    });
  }

  function take(m) {
    if (m.kind === 'full') {
      view.columns = m.columns;
      view.points = m.points;
      view.capacity = m.capacity;
      $('analyzer').textContent = m.analyzer;
      $('notebook').textContent = m.notebook.join('\n');
      buildTiles();
    } else {
      // The server's rule: append, and at the capacity keep every second point.
      for (const p of m.points) {
        view.points.push(p);
        if (view.points.length >= view.capacity) view.points = view.points.filter((_, k) => k % 2 === 0);
      }
    }
    view.newest = m.newest;
    showStatus(m.status);
    showValues();
    redraw();
  }

  let wait = 500;
  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    const ws = new WebSocket(scheme + location.host + '/live?token=' + encodeURIComponent(token));
    ws.onopen = () => { wait = 500; $('link').classList.add('on'); };
    ws.onmessage = (e) => take(JSON.parse(e.data));
    ws.onclose = () => {
      $('link').classList.remove('on');
      $('link').textContent = 'reconnecting';
      setTimeout(connect, wait);
      wait = Math.min(wait * 2, 10000);
    };
  }
  window.addEventListener('resize', redraw);
  connect();
})();
