// The room's screen in a browser. The room sends its state by WebSocket at once and at each
// change; the page draws it, keeps the room's clock, and, when the room says so, speaks each
// announcement with the room's clips, one after the other.
'use strict';

const byId = (id) => document.getElementById(id);
const lostText = 'Connexion perdue';
// Nothing from the room for this long: the link is taken as lost (the room sends its clock
// every few seconds).
const silenceMs = 15000;
const firstRetryMs = 500;
const lastRetryMs = 10000;

let clockOffsetMs = 0; // the room's clock minus ours
let roomNotice = '';
let linkLost = false;
let shownNewest = null;

function deskText(desk) {
  return desk ? 'Poste : ' + desk : '';
}

// A text too wide (or too tall) for its box is drawn smaller, down to a readable size; beyond
// that its style cuts it with "…". No text ever widens its box.
const readablePx = 12;
function fit(element) {
  element.style.fontSize = '';
  if (element.hidden || !element.textContent) return;
  const overflows = () =>
    element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight + 1;
  let size = parseFloat(getComputedStyle(element).fontSize);
  const smallest = Math.min(size, Math.max(readablePx, size / 3));
  while (size > smallest && overflows()) {
    size = Math.max(smallest, Math.floor(size * 0.92));
    element.style.fontSize = size + 'px';
  }
}

function fitAll() {
  for (const element of document.querySelectorAll('#number, .line, #recent .ticket')) fit(element);
}

function showNotice() {
  const text = linkLost ? lostText : roomNotice;
  byId('notice').textContent = text;
  byId('notice').hidden = !text;
  fit(byId('notice'));
}

function recentRow(call, newest) {
  const row = document.createElement('li');
  if (newest) row.className = 'newest';
  const ticket = document.createElement('div');
  ticket.className = 'ticket line';
  ticket.textContent = call.ticket;
  const texts = document.createElement('div');
  texts.className = 'texts';
  const analysis = document.createElement('div');
  analysis.className = 'analysis line';
  analysis.textContent = call.analysis;
  const where = document.createElement('div');
  where.className = 'where line';
  where.textContent = deskText(call.desk);
  texts.append(analysis, where);
  row.append(ticket, texts);
  return row;
}

function showRecent(calls, rows) {
  const list = byId('recent');
  list.hidden = rows === 0;
  byId('numberBand').classList.toggle('alone', rows === 0);
  list.style.gridTemplateRows = 'repeat(' + Math.max(rows, 1) + ', minmax(0, 1fr))';
  const newest = calls.length ? calls[0].ticket + '\n' + calls[0].analysis : null;
  const blink = newest !== null && shownNewest !== null && newest !== shownNewest;
  shownNewest = newest;
  const items = calls.slice(0, rows).map((call, i) => recentRow(call, i === 0 && blink));
  while (items.length < rows) items.push(document.createElement('li'));
  list.replaceChildren(...items);
}

// Between calls the room shows its name and an invitation to wait in the number's place.
function showState(state) {
  const waiting = !state.current;
  const current = state.current || { ticket: '', analysis: '', desk: '' };
  byId('number').textContent = current.ticket;
  byId('number').hidden = waiting;
  byId('waiting').hidden = !waiting;
  byId('caption').classList.toggle('waiting', waiting);
  byId('labName').textContent = state.labName || '';
  byId('labName').hidden = !state.labName;
  byId('analysis').textContent = current.analysis;
  byId('desk').textContent = deskText(current.desk);
  byId('desk').hidden = !current.desk;
  showRecent(state.recent || [], state.recentRows);
  roomNotice = state.notice || '';
  showNotice();
  fitAll();
  voice.enable(state.voice);
}

function setClock(roomNowMs) {
  clockOffsetMs = roomNowMs - Date.now();
  showClock();
}

function showClock() {
  const now = new Date(Date.now() + clockOffsetMs);
  const two = (n) => String(n).padStart(2, '0');
  byId('clock').textContent =
    two(now.getHours()) + ':' + two(now.getMinutes()) + ':' + two(now.getSeconds());
}

// The announcements, spoken one at a time in the order they come. Each clip is fetched once and
// kept; an announcement's clips are fetched in its order before it starts.
const voice = {
  enabled: false,
  context: null,
  clips: new Map(), // name → promise of its decoded sound
  waiting: [],
  speaking: false,

  enable(on) {
    this.enabled = on;
    if (!on) {
      byId('enableSound').hidden = true;
      return;
    }
    if (!this.context) {
      this.context = new AudioContext();
      this.context.onstatechange = () => this.showButton();
    }
    this.showButton();
  },

  // Browsers keep the sound off until someone touches the page (a kiosk's browser is started
  // with --autoplay-policy=no-user-gesture-required).
  showButton() {
    byId('enableSound').hidden = !this.enabled || this.context.state === 'running';
  },

  unlock() {
    if (this.context) this.context.resume().then(() => this.showButton());
  },

  clip(name) {
    if (!this.clips.has(name)) {
      const sound = fetch('/clips/' + encodeURIComponent(name) + '.wav')
        .then((reply) => {
          if (!reply.ok) throw new Error('clip ' + name + ': ' + reply.status);
          return reply.arrayBuffer();
        })
        .then((bytes) => this.context.decodeAudioData(bytes));
      // A clip that failed is asked again next time.
      sound.catch(() => this.clips.delete(name));
      this.clips.set(name, sound);
    }
    return this.clips.get(name);
  },

  add(announcement) {
    // While the sound is off, announcements are not kept to be read out later.
    if (!this.enabled || !this.context || this.context.state !== 'running') return;
    this.waiting.push(announcement);
    if (!this.speaking) this.next();
  },

  async next() {
    const announcement = this.waiting.shift();
    if (!announcement) {
      this.speaking = false;
      return;
    }
    this.speaking = true;
    try {
      const sounds = [];
      for (const name of announcement.clips) sounds.push(await this.clip(name));
      let at = this.context.currentTime + announcement.leadInMs / 1000;
      for (const sound of sounds) {
        const source = this.context.createBufferSource();
        source.buffer = sound;
        source.connect(this.context.destination);
        source.start(at);
        at += sound.duration;
      }
      await new Promise((done) =>
        setTimeout(done, Math.max(0, (at - this.context.currentTime) * 1000)));
    } catch (error) {
      console.warn('annonce non lue :', error);
    }
    this.next();
  },
};

// The link to the room, made again by itself with a growing wait while the room is away.
const link = {
  socket: null,
  retryMs: firstRetryMs,
  watchdog: null,

  open() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    const socket = new WebSocket(scheme + location.host + '/events');
    this.socket = socket;
    socket.onopen = () => {
      this.retryMs = firstRetryMs;
      this.alive();
    };
    socket.onmessage = (event) => {
      this.alive();
      linkLost = false;
      receive(JSON.parse(event.data));
    };
    socket.onclose = () => {
      if (this.socket !== socket) return;
      clearTimeout(this.watchdog);
      linkLost = true;
      showNotice();
      setTimeout(() => this.open(), this.retryMs);
      this.retryMs = Math.min(this.retryMs * 2, lastRetryMs);
    };
  },

  alive() {
    clearTimeout(this.watchdog);
    const socket = this.socket;
    this.watchdog = setTimeout(() => socket.close(), silenceMs);
  },
};

function receive(message) {
  setClock(message.now);
  if (message.type === 'state') {
    showState(message);
    if (message.announcement) voice.add(message.announcement);
  }
}

byId('enableSound').addEventListener('click', () => voice.unlock());
window.addEventListener('resize', fitAll);
// The page's own fonts change the texts' widths once they are loaded.
document.fonts.ready.then(fitAll);
// What the room showed when it sent this page, drawn before the link is made.
receive(JSON.parse(byId('state').textContent));
setInterval(showClock, 1000);
link.open();
