// Starts the game on this page: the game's files come in vornex.data (vornex-data.js puts them
// in place), the player's data folder lives on IndexedDB and is read in before the game starts,
// the canvas is drawn at the device's own pixels over the whole window, and the service worker keeps everything for
// offline play.
'use strict';

var Module = (function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const notice = document.getElementById('notice');
  const dataFolder = '/data';
  let copying = false;
  let copyAgain = false;
  let refusalShown = false;

  // The window's size, which SDL turns into device pixels (the window allows high DPI) and
  // follows when the window is resized or the device rotated.
  function windowSize() {
    return [Math.max(1, window.innerWidth), Math.max(1, window.innerHeight)];
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // The page's address may fix the random source (?seed=7), ask for the game's trace on the
  // console (?trace), write its start-up milestones there (?timings), call another account service
  // (?api=https://127.0.0.1:8443) and play a script of timed input from the page's own site
  // (?script=moves.script), as the desktop program's options do.
  function gameArguments() {
    const size = windowSize();
    const args = ['--assets', '/game', '--data-dir', dataFolder, '--size', size[0] + 'x' + size[1]];
    const query = new URLSearchParams(location.search);
    if (/^[0-9]{1,18}$/.test(query.get('seed') || '')) {
      args.push('--seed', query.get('seed'));
    }
    if (query.has('trace')) {
      args.push('--trace');
    }
    if (query.has('timings')) {
      args.push('--timings');
    }
    // The account service's address (the game checks it: https only).
    if (query.get('api')) {
      args.push('--api-host', query.get('api'));
    }
    return args;
  }

  // The script the address names, fetched before the game starts and put where it reads it.
  function fetchScript(module) {
    const name = new URLSearchParams(location.search).get('script');
    if (!name || !/^[A-Za-z0-9_.-]+$/.test(name)) {
      return;
    }
    addRunDependency('input-script');
    fetch(name).then(function (response) {
      if (!response.ok) {
        throw new Error(response.status + ' ' + response.statusText);
      }
      return response.text();
    }).then(function (text) {
      FS.writeFile('/tmp/input.script', text);
      module.arguments.push('--script', '/tmp/input.script');
    }).catch(function (error) {
      showNotice('脚本无法读取：' + name + ' (' + error + ')');
    }).finally(function () {
      removeRunDependency('input-script');
    });
  }

  const module = {
    canvas: canvas,
    arguments: gameArguments(),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
    preRun: [function () {
      FS.mkdir(dataFolder);
      FS.mount(IDBFS, {}, dataFolder);
      addRunDependency('player-data');
      FS.syncfs(true, function (error) {
        if (error) {
          refusalShown = true;
          module.onStorageRefused(String(error));
        }
        removeRunDependency('player-data');
      });
      fetchScript(module);
    }],
    onRuntimeInitialized: function () {
      status.hidden = true;
      canvas.focus();
    },
    // The game ended (its exit page): the picture stays, the page says so.
    onGameEnded: function () {
      console.log('the game has ended');
      status.textContent = '游戏已结束，刷新页面可重新开始';
      status.hidden = false;
    },
    // The game wrote files in its data folder: they go to IndexedDB. One copy at a time: a
    // copy compares the whole folder with the database, so the changes made while one runs
    // are taken by the next.
    onGameSaved: function () {
      if (copying) {
        copyAgain = true;
        return;
      }
      copying = true;
      FS.syncfs(false, function (error) {
        copying = false;
        if (error && !refusalShown) {
          refusalShown = true;
          module.onStorageRefused(String(error));
        }
        if (copyAgain) {
          copyAgain = false;
          module.onGameSaved();
        }
      });
    },
    // A browser that keeps nothing (a private window, a full quota): the game plays on.
    onStorageRefused: function (reason) {
      console.log('storage refused: ' + reason);
      showNotice('浏览器不允许保存游戏数据，本次游戏的进度不会保留');
    },
    onAbort: function (what) {
      status.textContent = '游戏无法运行：' + what;
      status.hidden = false;
    },
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.log('no offline copy: ' + error);
    });
  }
  return module;
})();
