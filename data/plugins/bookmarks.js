// {
//   "Id": "bookmarks",
//   "Name": "Browser bookmarks",
//   "Description": "Searches the bookmarks of Chromium, Chrome, Brave, Edge and Vivaldi",
//   "Version": "1.0.0",
//   "Author": "Lorvanta",
//   "TriggerKeywords": ["bm"],
//   "Lorvanta": {"Timeout": 5000}
// }
//
// Type "bm" and words of a bookmark's title, address or folder. Reads the
// "Bookmarks" file of every profile of the Chromium-family browsers under
// $XDG_CONFIG_HOME (~/.config). Only node's standard library.

"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");

const BROWSERS = [
  ["Chromium", "chromium"],
  ["Chrome", "google-chrome"],
  ["Brave", "BraveSoftware/Brave-Browser"],
  ["Edge", "microsoft-edge"],
  ["Vivaldi", "vivaldi"],
];
const MAX_ITEMS = 100;
const RECENT_ON_EMPTY = 20;

function configHome() {
  const xdg = process.env.XDG_CONFIG_HOME;
  // The XDG rule: a relative value is invalid and ignored.
  if (xdg && path.isAbsolute(xdg)) return xdg;
  return path.join(os.homedir(), ".config");
}

function profileFiles(config) {
  const files = [];
  for (const [browser, folder] of BROWSERS) {
    const root = path.join(config, folder);
    let entries;
    try {
      entries = fs.readdirSync(root, { withFileTypes: true });
    } catch {
      continue; // not installed
    }
    entries.sort((a, b) => a.name.localeCompare(b.name));
    for (const e of entries) {
      const file = path.join(root, e.name, "Bookmarks");
      if (e.isDirectory() && fs.existsSync(file)) {
        files.push({ browser, profile: e.name, file });
      }
    }
  }
  return files;
}

const ROOT_NAMES = { bookmark_bar: "Bookmarks bar", other: "Other bookmarks", synced: "Mobile bookmarks" };

// Every URL node of one Bookmarks file, with the folders above it.
function readBookmarks(source, out) {
  const data = JSON.parse(fs.readFileSync(source.file, "utf8"));
  const roots = (data && data.roots) || {};
  const walk = (node, folders, depth) => {
    if (!node || typeof node !== "object" || depth > 100) return;
    if (node.type === "url" && typeof node.url === "string") {
      out.push({
        title: typeof node.name === "string" ? node.name : "",
        url: node.url,
        folder: folders.join(" › "),
        where: `${source.browser} (${source.profile})`,
        added: Number(node.date_added) || 0,
      });
    } else if (Array.isArray(node.children)) {
      for (const child of node.children) walk(child, folders.concat(node.name || ""), depth + 1);
    }
  };
  for (const key of Object.keys(roots)) {
    const root = roots[key];
    if (root && Array.isArray(root.children)) {
      for (const child of root.children) walk(child, [ROOT_NAMES[key] || root.name || key], 1);
    }
  }
}

// Lower case without accents, so "cafe" finds "Café".
function fold(text) {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

// 2 when `word` begins a word of `haystack`, 1 when it is only inside one,
// -1 when it is not there.
function wordStart(haystack, word) {
  let found = -1;
  for (let at = haystack.indexOf(word); at >= 0; at = haystack.indexOf(word, at + 1)) {
    if (at === 0 || /[^\p{L}\p{N}]/u.test(haystack[at - 1])) return 2;
    found = 1;
  }
  return found;
}

// Every word must be in the title, the address or the folder; title hits
// count most, a title that is the whole search most of all.
function score(b, words, whole) {
  const title = fold(b.title);
  const url = fold(b.url);
  const folder = fold(b.folder);
  let total = 0;
  for (const w of words) {
    const t = wordStart(title, w);
    if (t === 2) total += 30;
    else if (t === 1) total += 15;
    else if (url.includes(w)) total += 8;
    else if (folder.includes(w)) total += 3;
    else return -1;
  }
  if (title === whole) total += 50;
  else if (title.startsWith(whole)) total += 20;
  return total;
}

// The launcher opens only web and mail links; other bookmarks (bookmarklets,
// chrome:// pages, files) can still be copied.
function opensInLauncher(url) {
  return /^(https?:|mailto:)/i.test(url);
}

function item(b, score) {
  const actions = [];
  if (opensInLauncher(b.url)) actions.push({ id: "open-url", name: "Open", url: b.url });
  actions.push({ id: "copy-to-clipboard", name: "Copy URL", text: b.url });
  const place = b.folder ? `${b.where} › ${b.folder}` : b.where;
  return { title: b.title || b.url, subtitle: `${b.url}  ·  ${place}`, score, actions };
}

function dedupe(bookmarks) {
  const seen = new Set();
  return bookmarks.filter((b) => {
    const key = b.url + "\n" + b.title;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

function answer(search) {
  const config = configHome();
  const files = profileFiles(config);
  if (files.length === 0) {
    return [{
      title: "No browser bookmarks found",
      subtitle: `No Bookmarks file of Chromium, Chrome, Brave, Edge or Vivaldi under ${config}`,
      score: 0,
    }];
  }
  const all = [];
  const broken = [];
  for (const f of files) {
    try {
      readBookmarks(f, all);
    } catch (e) {
      broken.push({ title: `Could not read ${f.file}`, subtitle: String(e.message || e), score: -1 });
    }
  }
  const bookmarks = dedupe(all);
  const query = fold(search.trim());
  if (!query) {
    const recent = bookmarks.slice().sort((a, b) => b.added - a.added).slice(0, RECENT_ON_EMPTY);
    const help = {
      title: "Type words of a bookmark's title or address",
      subtitle: `${bookmarks.length} bookmarks in ${files.length} browser profile(s); the newest below`,
      score: 1000,
    };
    return [help, ...recent.map((b, i) => item(b, RECENT_ON_EMPTY - i))].concat(broken);
  }
  const words = query.split(/\s+/);
  const found = [];
  for (const b of bookmarks) {
    const s = score(b, words, query);
    if (s >= 0) found.push(item(b, s));
  }
  found.sort((a, b) => b.score - a.score);
  if (found.length === 0) {
    found.push({
      title: `No bookmark matches “${search.trim()}”`,
      subtitle: `Searched ${bookmarks.length} bookmarks by title, address and folder`,
      score: 0,
    });
  }
  return found.slice(0, MAX_ITEMS).concat(broken);
}

function main() {
  let input = "";
  try {
    input = fs.readFileSync(0, "utf8");
  } catch {
    // no standard input: answered as an unreadable request below
  }
  let reply;
  try {
    const request = JSON.parse(input);
    const params = request.params || {};
    if (request.method === "query") {
      reply = { result: { items: answer(String(params.search ?? "")) } };
    } else if (request.method === "action") {
      reply = { result: { actions: [] } }; // its actions are all the launcher's own
    } else {
      reply = { error: { message: `Unknown method: ${request.method}` } };
    }
  } catch (e) {
    reply = { error: { message: `Bookmarks plugin failed: ${e.message || e}` } };
  }
  process.stdout.write(JSON.stringify(reply) + "\n");
}

main();
