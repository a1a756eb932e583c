/*
 * Keeps the JavaScript prelude as one raw-string array and hands it out as a shared Text. Its
 * three global helpers act on the value's type: get__count gives an array's length and 0 for
 * anything else. get__name_All joins an object's non-function member names with CR LF and gives an
 * empty string for a non-object. get__extend pushes a source's elements onto an array target, or
 * merges an object source member by member, recursing into object members. The JSON parts follow,
 * each behind a typeof test, so members an engine already has stay in place.
 */
#include "json/script_prelude.h"

namespace brisel {

namespace {

// ES3 only (the Windows script control's JScript has nothing newer). Everything but the three
// helpers and the JSON members lives in the one function scope that runs when it is loaded.
constexpr const char kPreludeText[] = R"js(
function get__count(c) {
  return Object.prototype.toString.call(c) == '[object Array]' ? c.length : 0;
}
function get__name_All(a) {
  var names = [], k;
  if (Object.prototype.toString.call(a) == '[object Object]') {
    for (k in a) {
      if (typeof a[k] != 'function') names.push(k);
    }
  }
  return names.join('\r\n');
}
function get__extend(target, source) {
  var i, k, t;
  if (Object.prototype.toString.call(target) == '[object Array]') {
    if (source !== null && typeof source == 'object') {
      for (i = 0; i < source.length; i++) target.push(source[i]);
    }
    return target;
  }
  if (source === null || typeof source != 'object') return target;
  for (k in source) {
    t = typeof target[k];
    if (t == 'string' || t == 'boolean' || t == 'undefined') {
      target[k] = source[k];
    } else if (t == 'number') {
      target = target.concat(source);
    } else if (t == 'object') {
      target[k] = get__extend(target[k], source[k]);
    }
  }
  return target;
}
if (typeof JSON != 'object') {
  JSON = {};
}
(function () {
  var hasOwn = Object.prototype.hasOwnProperty;
  var isArray = function (v) { return Object.prototype.toString.call(v) == '[object Array]'; };
  var hex4 = function (c) { return '\\u' + (c.charCodeAt(0) + 65536).toString(16).substr(1); };
  var two = function (n) { return n < 10 ? '0' + n : String(n); };
  var escapable = /[\\\"\x00-\x1f\x7f-\x9f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
  var unsafe = /[\u0000\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
  var shortEscapes = { '\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r', '"': '\\"', '\\': '\\\\' };
  var quote = function (s) {
    escapable.lastIndex = 0;
    return '"' + s.replace(escapable, function (c) {
      var e = shortEscapes[c];
      return typeof e == 'string' ? e : hex4(c);
    }) + '"';
  };

  if (typeof Date.prototype.toJSON != 'function') {
    Date.prototype.toJSON = function (key) {
      return isFinite(this.valueOf())
          ? this.getUTCFullYear() + '-' + two(this.getUTCMonth() + 1) + '-' + two(this.getUTCDate()) + 'T' +
            two(this.getUTCHours()) + ':' + two(this.getUTCMinutes()) + ':' + two(this.getUTCSeconds()) + 'Z'
          : null;
    };
    String.prototype.toJSON = Number.prototype.toJSON = Boolean.prototype.toJSON = function (key) {
      return this.valueOf();
    };
  }

  if (typeof JSON.stringify != 'function') {
    JSON.stringify = function (value, replacer, space) {
      var indent = '', gap = '', i;
      var member = function (key, holder) {
        var v = holder[key], outer = gap, parts = [], i, k, s, text;
        if (v && typeof v == 'object' && typeof v.toJSON == 'function') v = v.toJSON(key);
        if (typeof replacer == 'function') v = replacer.call(holder, key, v);
        switch (typeof v) {
          case 'string':
            return quote(v);
          case 'number':
            return isFinite(v) ? String(v) : 'null';
          case 'boolean':
            return String(v);
          case 'object':
            if (v === null) return 'null';
            gap += indent;
            if (isArray(v)) {
              for (i = 0; i < v.length; i++) {
                s = member(String(i), v);
                parts.push(s === undefined ? 'null' : s);
              }
              text = parts.length == 0 ? '[]'
                  : gap ? '[\n' + gap + parts.join(',\n' + gap) + '\n' + outer + ']'
                  : '[' + parts.join(',') + ']';
            } else {
              if (replacer && typeof replacer == 'object') {
                for (i = 0; i < replacer.length; i++) {
                  k = replacer[i];
                  if (typeof k == 'string') {
                    s = member(k, v);
                    if (s !== undefined) parts.push(quote(k) + (gap ? ': ' : ':') + s);
                  }
                }
              } else {
                for (k in v) {
                  if (hasOwn.call(v, k)) {
                    s = member(k, v);
                    if (s !== undefined) parts.push(quote(k) + (gap ? ': ' : ':') + s);
                  }
                }
              }
              text = parts.length == 0 ? '{}'
                  : gap ? '{\n' + gap + parts.join(',\n' + gap) + '\n' + outer + '}'
                  : '{' + parts.join(',') + '}';
            }
            gap = outer;
            return text;
        }
        return undefined;
      };
      if (typeof space == 'number') {
        for (i = 0; i < space; i++) indent += ' ';
      } else if (typeof space == 'string') {
        indent = space;
      }
      if (replacer && typeof replacer != 'function' &&
          (typeof replacer != 'object' || typeof replacer.length != 'number')) {
        throw new Error('JSON.stringify');
      }
      return member('', { '': value });
    };
  }

  if (typeof JSON.parse != 'function') {
    JSON.parse = function (text, reviver) {
      var result;
      var walk = function (holder, key) {
        var k, v, value = holder[key];
        if (value && typeof value == 'object') {
          for (k in value) {
            if (hasOwn.call(value, k)) {
              v = walk(value, k);
              if (v !== undefined) value[k] = v; else delete value[k];
            }
          }
        }
        return reviver.call(holder, key, value);
      };
      text = String(text);
      unsafe.lastIndex = 0;
      text = text.replace(unsafe, hex4);
      if (/^[\],:{}\s]*$/.test(text
              .replace(/\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})/g, '@')
              .replace(/"[^"\\\n\r]*"|true|false|null|-?\d+(?:\.\d*)?(?:[eE][+\-]?\d+)?/g, ']')
              .replace(/(?:^|:|,)(?:\s*\[)+/g, ''))) {
        result = eval('(' + text + ')');
        return typeof reviver == 'function' ? walk({ '': result }, '') : result;
      }
      throw new SyntaxError('JSON.parse');
    };
  }

  if (typeof Object.prototype.toJSONString != 'function') {
    Object.prototype.toJSONString = function (filter) { return JSON.stringify(this, filter); };
    Object.prototype.parseJSON = function (filter) { return JSON.parse(this, filter); };
  }
})();
)js";

}  // namespace

const Text& ScriptPrelude() {
  // A function-local static: the Text is built from the array on the first call, with
  // initialisation the language makes thread-safe, and every later call returns the same object.
  static const Text text(kPreludeText);
  return text;
}

}  // namespace brisel
