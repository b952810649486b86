  // -- dpi: logical and physical positions and sizes ---------------------------
  // A fragment of the page API script; shares its scope. Logical values are
  // physical ones divided by the window's scale factor.

  const dpiClasses = {};
  for (const [kind, fields] of [
    ["Size", ["width", "height"]],
    ["Position", ["x", "y"]],
  ]) {
    const [a, b] = fields;
    for (const unit of ["Logical", "Physical"]) {
      const name = unit + kind;
      dpiClasses[name] = class {
        constructor(first, second) {
          // Either (a, b) or a record { a, b } as the shell answers.
          const from = typeof first === "object" && first !== null ? first : { [a]: first, [b]: second };
          this.type = unit;
          this[a] = from[a];
          this[b] = from[b];
        }

        toLogical(scaleFactor) {
          return unit === "Logical"
            ? new dpiClasses[name](this[a], this[b])
            : new dpiClasses["Logical" + kind](this[a] / scaleFactor, this[b] / scaleFactor);
        }

        toPhysical(scaleFactor) {
          return unit === "Physical"
            ? new dpiClasses[name](this[a], this[b])
            : new dpiClasses["Physical" + kind](this[a] * scaleFactor, this[b] * scaleFactor);
        }

        // The shell reads sizes and positions tagged with their unit.
        [toIpcKey]() {
          return { [unit]: { [a]: this[a], [b]: this[b] } };
        }
      };
      Object.defineProperty(dpiClasses[name], "name", { value: name });
    }
  }
  const { LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition } = dpiClasses;
  const dpi = Object.freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition });
