// The runner under node sees the real environment (HABITS_ASSET_DIR and the others).
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  Object.assign(ENV, process.env);
}]);
